// Opening a file by its UTF-8 name: the C library's fopen would take the
// name in the ANSI code page, which cannot say most characters.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/open_file.h"
#include "platform/windows/windows_text.h"

FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

FILE* OpenRegularFile(const std::string& path, std::string& why) {
  // A named pipe or a device (NUL, CON) opens at once on Windows, and is
  // then refused like a FIFO elsewhere.
  FILE* file = OpenFile(path, "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    return nullptr;
  }
  struct _stat64 info {};
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    why = "not a regular file, so not a saved run";
    return nullptr;
  }
  return file;
}
