#pragma once
#include <poll.h>
#include <sys/types.h>

#include <cstddef>

#include "platform/ticks.h"

// Writes all `length` bytes to `descriptor` through `writeSome`, which
// writes what the descriptor takes now without waiting (the bytes written,
// or -1 when it is gone), waiting for room between its writes, unless all
// of it takes longer than `ms` milliseconds: false then, or when the
// descriptor is gone. Async-signal-safe where `writeSome` is: it allocates
// nothing and takes no lock, and it calls only clock_gettime(2) and poll(2)
// itself (on POSIX systems only).
template <typename WriteSome>
bool WriteWithin(int descriptor, const char* bytes, size_t length, int ms, WriteSome writeSome) {
  long long deadline = MonotonicMilliseconds() + ms;
  while (length > 0) {
    ssize_t written = writeSome(bytes, length);
    if (written < 0) {
      return false;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
    long long left = deadline - MonotonicMilliseconds();
    if (length > 0) {
      if (left <= 0) {
        return false;
      }
      pollfd out{descriptor, POLLOUT, 0};
      poll(&out, 1, static_cast<int>(left));
    }
  }
  return true;
}
