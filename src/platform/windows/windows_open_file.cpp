// Opening a file to read by its UTF-8 name: the C library's fopen would
// take the name in the ANSI code page, which cannot say most characters.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/open_file.h"
#include "platform/windows/windows_text.h"

FILE* OpenRegularFile(const std::string& path, bool& notRegular, std::string& reason) {
  notRegular = false;
  std::wstring name = Widen(path);
  HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    DWORD attributes = GetFileAttributesW(name.c_str());
    // A folder cannot be opened as a file at all.
    notRegular = code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    reason = SystemMessage(code);
    return nullptr;
  }
  // A pipe, a console, NUL: no file on a disk.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    notRegular = true;
    return nullptr;
  }
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    reason = std::strerror(errno);
    CloseHandle(handle);
    return nullptr;
  }
  FILE* file = _fdopen(descriptor, "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    _close(descriptor);
  }
  return file;
}
