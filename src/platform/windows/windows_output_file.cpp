// The output file on Windows: written beside the target under a name of
// its own, flushed to the disk, then put in the target's place in one step
// (ReplaceFileW where a file is replaced, which keeps its attributes and
// its permissions; MoveFileExW, write-through, where there was none). A
// crash leaves at most the beside file, never a part of the target, and the
// next run that writes into that folder removes it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "platform/output/output_file.h"
#include "platform/printable.h"
#include "platform/windows/windows_output_target.h"
#include "platform/windows/windows_text.h"

namespace {

std::string Reason(const std::string& path, DWORD code) {
  if (code == kNotRegularFile) {
    return PrintableName(path) + ": not a regular file";
  }
  return PrintableName(path) + ": " + SystemMessage(code);
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
  return folder + (folder.back() == L'\\' ? L"" : L"\\") + name;
}

// Short, so that any target name the folder takes leaves room for it; the
// process id tells one that a killed run left from one a live run uses.
std::wstring BesideName(const std::wstring& folder, unsigned attempt) {
  return InFolder(folder, L".particles-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(attempt) + L".tmp");
}

bool ProcessGone(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process != nullptr) {
    CloseHandle(process);
    return false;
  }
  return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process (not: not allowed)
}

// Removes the beside files that runs killed before they could remove them
// left in `folder`: those whose process is gone. (A live run keeps its
// own, which it holds open without sharing in any case.)
void RemoveLeftBesideFiles(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(InFolder(folder, L".particles-*-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    wchar_t* end = nullptr;
    unsigned long owner = std::wcstoul(found.cFileName + wcslen(L".particles-"), &end, 10);
    if (owner != 0 && end != nullptr && *end == L'-' && owner != GetCurrentProcessId() &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && ProcessGone(owner)) {
      DeleteFileW(InFolder(folder, found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Puts the finished file in the target's place; 0 or the error code.
DWORD PutInPlace(const std::wstring& beside, const std::wstring& target, bool targetExists) {
  if (targetExists &&
      ReplaceFileW(target.c_str(), beside.c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
    return 0;
  }
  // No file to replace (or it went meanwhile), or a file system that
  // cannot replace: a plain move over it.
  if (MoveFileExW(beside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return GetLastError();
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Begin(const std::string& path, std::string& error) {
  path_ = path;
  OutputTarget target;
  if (DWORD code = FindOutputTarget(Widen(path), target); code != 0) {
    error = Reason(path, code);
    return false;
  }
  target_ = Narrow(target.path);
  folder_ = Narrow(target.folder);
  RemoveLeftBesideFiles(target.folder);
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring beside;
  for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    beside = BesideName(target.folder, attempt);
    handle = CreateFileW(beside.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      break;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) {
    error = Reason(path, GetLastError());
    return false;
  }
  temporaryPath_ = Narrow(beside);
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    error = PrintableName(path) + ": " + std::strerror(errno);
    Abandon();
    return false;
  }
  stream_ = _fdopen(descriptor, "wb");
  if (stream_ == nullptr) {
    error = PrintableName(path) + ": " + std::strerror(errno);
    _close(descriptor);
    Abandon();
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string& error) {
  std::string failure;
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
    failure = std::strerror(errno != 0 ? errno : EIO);
  } else if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_))))) {
    failure = SystemMessage(GetLastError());
  }
  if (std::fclose(stream_) != 0 && failure.empty()) {
    failure = std::strerror(errno);
  }
  stream_ = nullptr;
  if (failure.empty()) {
    std::wstring target = Widen(target_);
    bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    DWORD code = PutInPlace(Widen(temporaryPath_), target, exists);
    if (code == 0) {
      temporaryPath_.clear();
      return true;
    }
    failure = SystemMessage(code);
  }
  error = PrintableName(path_) + ": " + failure;
  Abandon();
  return false;
}

void OutputFile::Abandon() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporaryPath_.empty()) {
    DeleteFileW(Widen(temporaryPath_).c_str());
    temporaryPath_.clear();
  }
}

// Whether the folder takes a file of this very name: the beside file's
// short name proves the folder, not the name, which may be longer than
// the file system keeps or hold what it refuses. A file made and gone at
// once: deleted when closed, by Windows even if the run is killed first.
DWORD ProveNewName(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return GetLastError();
  }
  CloseHandle(handle);
  return 0;
}

bool CheckWritable(const std::string& path, std::string& error) {
  OutputFile probe;
  if (!probe.Begin(path, error)) {
    return false;
  }
  OutputTarget target;
  DWORD code = FindOutputTarget(Widen(path), target);
  if (code == 0 && !target.exists) {
    code = ProveNewName(target.path);
  }
  if (code != 0 && code != ERROR_FILE_EXISTS) {  // one made meanwhile is the user's
    error = Reason(path, code);
    return false;
  }
  return true;
}
