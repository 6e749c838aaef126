// The output file on Windows: written beside the target under a name of
// its own, flushed to the disk, then put in the target's place in one step
// (ReplaceFileW where a file is replaced, which keeps its attributes and
// its permissions; MoveFileExW, write-through, where there was none). A
// crash leaves at most the beside file, never a part of the target, and the
// next run that writes into that folder removes it.
#include <aclapi.h>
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
constexpr wchar_t kBesidePrefix[] = L".particles-";
constexpr wchar_t kBesideEnd[] = L".tmp";
constexpr unsigned kAttempts = 100;

std::wstring BesideName(const std::wstring& folder, unsigned attempt) {
  return InFolder(folder, kBesidePrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(attempt) + kBesideEnd);
}

// A whole number as std::to_wstring writes it (digits, no leading zero),
// at most `largest`; `text` is moved past it.
bool TakeNumber(const wchar_t*& text, unsigned long largest, unsigned long& number) {
  auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  if (!digit(text[0]) || (text[0] == L'0' && digit(text[1]))) {
    return false;
  }
  for (number = 0; digit(*text); ++text) {
    unsigned long value = static_cast<unsigned long>(*text - L'0');
    if (number > (largest - value) / 10) {
      return false;
    }
    number = number * 10 + value;
  }
  return true;
}

// The process id of a name exactly as BesideName makes it, or 0 for any
// other name (a user's ".particles-9999-my-notes.tmp").
DWORD BesideOwner(const wchar_t* name) {
  size_t prefix = wcslen(kBesidePrefix);
  if (wcsncmp(name, kBesidePrefix, prefix) != 0) {
    return 0;
  }
  const wchar_t* text = name + prefix;
  unsigned long process = 0, attempt = 0;
  if (!TakeNumber(text, MAXDWORD, process) || *text++ != L'-' || !TakeNumber(text, kAttempts - 1, attempt) ||
      wcscmp(text, kBesideEnd) != 0) {
    return 0;
  }
  return static_cast<DWORD>(process);
}

bool ProcessGone(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process != nullptr) {
    CloseHandle(process);
    return false;
  }
  return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process (not: not allowed)
}

// Whether this process's token names `sid` as its user or as the owner its
// new files get (Administrators, for an elevated run).
bool TokenNames(PSID sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return false;
  }
  alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  bool named = false;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
    named = EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid) != FALSE;
  }
  if (!named && GetTokenInformation(token, TokenOwner, buffer, sizeof buffer, &size)) {
    named = EqualSid(reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner, sid) != FALSE;
  }
  CloseHandle(token);
  return named;
}

bool OwnedByThisUser(const std::wstring& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                            nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool ours = owner != nullptr && TokenNames(owner);
  LocalFree(descriptor);
  return ours;
}

// Removes the beside files that runs killed before they could remove them
// left in `folder`: regular files of this user, named exactly as a run
// names them, whose process is gone. (A live run keeps its own, which it
// holds open without sharing in any case.)
void RemoveLeftBesideFiles(const std::wstring& folder) {
  constexpr DWORD kNotRegular =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(InFolder(folder, L".particles-*-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    DWORD owner = BesideOwner(found.cFileName);
    std::wstring path = InFolder(folder, found.cFileName);
    if (owner != 0 && owner != GetCurrentProcessId() && (found.dwFileAttributes & kNotRegular) == 0 &&
        ProcessGone(owner) && OwnedByThisUser(path)) {
      DeleteFileW(path.c_str());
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
  for (unsigned attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < kAttempts; ++attempt) {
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

// The Windows build draws on no terminal.
bool WritesOntoTerminalOf(const std::string&, int) { return false; }
