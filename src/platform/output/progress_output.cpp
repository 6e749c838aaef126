/*
 * Puts text on a terminal without blocking, through one descriptor that Open chooses and Close
 * forgets. WriteNow makes a single attempt, and WriteWithin lends it to the shared helper as the
 * way to write. The flag own_ decides whether the descriptor's mode is switched around a write and
 * whether Close really closes it.
 */
#include "platform/output/progress_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/write_within.h"

void ProgressOutput::Open(int descriptor) {
  Close();
  const char* name = isatty(descriptor) == 1 ? ttyname(descriptor) : nullptr;
  int own = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  own_ = own >= 0;
  descriptor_ = own_ ? own : descriptor;
}

ssize_t ProgressOutput::WriteNow(const char* text, size_t length) {
  // A description opened here is already non-blocking; a borrowed one is asked, and if that fails
  // (-1) its flags are left alone.
  int flags = own_ ? O_NONBLOCK : fcntl(descriptor_, F_GETFL);
  bool setBack = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (setBack) {
    fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK);
  }
  ssize_t written = 0;
  do {
    written = write(descriptor_, text, length);
  } while (written < 0 && errno == EINTR);
  // Kept before the flags are set back, since that fcntl can change errno.
  int number = errno;
  if (setBack) {
    fcntl(descriptor_, F_SETFL, flags);
  }
  return written < 0 && (number == EAGAIN || number == EWOULDBLOCK) ? 0 : written;
}

bool ProgressOutput::WriteWithin(const char* text, size_t length, int ms) {
  return ::WriteWithin(descriptor_, text, length, ms,
                       [this](const char* bytes, size_t size) { return WriteNow(bytes, size); });
}

void ProgressOutput::Close() {
  if (own_) {
    close(descriptor_);
  }
  own_ = false;
  descriptor_ = -1;
}
