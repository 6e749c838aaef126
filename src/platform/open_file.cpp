/*
 * Opens first and then examines the descriptor, so the file that was checked is the file that is
 * read.
 */
#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FILE* OpenRegularFile(const std::string& path, bool& notRegular, std::string& reason) {
  notRegular = false;
  // Opened without waiting, so that a FIFO is seen for what it is.
  int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (descriptor < 0 || fstat(descriptor, &info) != 0) {
    // Taken before close, which may change errno.
    reason = std::strerror(errno);
    if (descriptor >= 0) {
      close(descriptor);
    }
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    close(descriptor);
    notRegular = true;
    return nullptr;
  }
  // Only the opening had to be non-blocking.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  // On success the stream owns the descriptor; on failure it is still ours to close.
  FILE* file = fdopen(descriptor, "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    close(descriptor);
  }
  return file;
}
