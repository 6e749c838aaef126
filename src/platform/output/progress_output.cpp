#include "platform/output/progress_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/ticks.h"

void ProgressOutput::Open(int descriptor) {
  Close();
  const char* name = isatty(descriptor) == 1 ? ttyname(descriptor) : nullptr;
  int own = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  own_ = own >= 0;
  descriptor_ = own_ ? own : descriptor;
}

ssize_t ProgressOutput::WriteNow(const char* text, size_t length) {
  int flags = own_ ? O_NONBLOCK : fcntl(descriptor_, F_GETFL);
  bool setBack = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (setBack) {
    fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK);
  }
  ssize_t written = 0;
  do {
    written = write(descriptor_, text, length);
  } while (written < 0 && errno == EINTR);
  int number = errno;
  if (setBack) {
    fcntl(descriptor_, F_SETFL, flags);
  }
  return written < 0 && (number == EAGAIN || number == EWOULDBLOCK) ? 0 : written;
}

bool ProgressOutput::WriteWithin(const char* text, size_t length, int ms) {
  long long deadline = MonotonicMilliseconds() + ms;
  while (length > 0) {
    ssize_t written = WriteNow(text, length);
    if (written < 0) {
      return false;
    }
    text += written;
    length -= static_cast<size_t>(written);
    long long left = deadline - MonotonicMilliseconds();
    if (length > 0) {
      if (left <= 0) {
        return false;
      }
      pollfd out{descriptor_, POLLOUT, 0};
      poll(&out, 1, static_cast<int>(left));
    }
  }
  return true;
}

void ProgressOutput::Close() {
  if (own_) {
    close(descriptor_);
  }
  own_ = false;
  descriptor_ = -1;
}
