#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

FILE* OpenRegularFile(const std::string& path, std::string& why) {
  // Opened without waiting, so that a FIFO is seen for what it is.
  int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (descriptor < 0 || fstat(descriptor, &info) != 0) {
    why = std::strerror(errno);
    if (descriptor >= 0) {
      close(descriptor);
    }
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    close(descriptor);
    why = "not a regular file, so not a saved run";
    return nullptr;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(descriptor, "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    close(descriptor);
  }
  return file;
}
