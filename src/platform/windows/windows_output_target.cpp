#include "platform/windows/windows_output_target.h"

#include "platform/output/output_file.h"
#include "platform/windows/windows_text.h"

namespace {

// The full name of what `handle` has open, links followed, as \\?\C:\...:
// the form that lifts the length limit of older paths.
bool FinalName(HANDLE handle, std::wstring& name) {
  DWORD length = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (length == 0) {
    return false;
  }
  name.resize(length);
  length = GetFinalPathNameByHandleW(handle, name.data(), length, FILE_NAME_NORMALIZED);
  name.resize(length);
  return length > 0;
}

bool FullName(const std::wstring& path, std::wstring& full) {
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    return false;
  }
  full.resize(length);
  length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(length);
  return length > 0;
}

// Splits at the last separator: "C:\a\b.png" gives "C:\a" and "b.png".
void SplitName(const std::wstring& full, std::wstring& folder, std::wstring& name) {
  size_t cut = full.find_last_of(L"\\/");
  folder = cut == std::wstring::npos ? L"." : full.substr(0, cut == 0 ? 1 : cut);
  name = cut == std::wstring::npos ? full : full.substr(cut + 1);
}

DWORD FindExisting(HANDLE file, OutputTarget& target) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    return kNotRegularFile;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return kNotRegularFile;
  }
  if (!FinalName(file, target.path)) {
    return GetLastError();
  }
  std::wstring name;
  SplitName(target.path, target.folder, name);
  target.exists = true;
  return 0;
}

// A file that is not there yet: its folder must be.
DWORD FindNew(const std::wstring& path, OutputTarget& target) {
  std::wstring full;
  std::wstring folder;
  std::wstring name;
  if (!FullName(path, full)) {
    return GetLastError();
  }
  SplitName(full, folder, name);
  if (name.empty()) {
    return ERROR_PATH_NOT_FOUND;
  }
  HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : code;
  }
  bool found = FinalName(handle, target.folder);
  DWORD code = GetLastError();
  CloseHandle(handle);
  if (!found) {
    return code;
  }
  target.path = target.folder + (target.folder.back() == L'\\' ? L"" : L"\\") + name;
  target.exists = false;
  return 0;
}

}  // namespace

DWORD FindOutputTarget(const std::wstring& path, OutputTarget& target) {
  if (path.empty()) {
    return ERROR_PATH_NOT_FOUND;
  }
  // Opened for writing as the shell's > would, which also says whether the
  // user may; a link leads to the file it names.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD code = FindExisting(file, target);
    CloseHandle(file);
    return code;
  }
  DWORD code = GetLastError();
  if (code == ERROR_ACCESS_DENIED) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return kNotRegularFile;
    }
  }
  return code == ERROR_FILE_NOT_FOUND ? FindNew(path, target) : code;
}

// Two names of one file differ at most in case, which Windows ignores.
std::string OutputIdentity(const std::string& path) {
  OutputTarget target;
  std::wstring name = Widen(path);
  if (FindOutputTarget(name, target) == 0) {
    name = target.path;
  }
  if (!name.empty()) {
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  }
  return Narrow(name);
}
