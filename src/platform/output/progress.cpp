#include "platform/output/progress.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kBarWidth = 30;

// Its own open file description of the terminal behind `descriptor`,
// non-blocking, so that the shell's (shared) one stays as it is; -1 where
// it has no name to open it by.
int OpenNonBlocking(int descriptor) {
  const char* name = isatty(descriptor) == 1 ? ttyname(descriptor) : nullptr;
  return name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
}

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void ProgressBar::Start(int64_t total, int descriptor, uint64_t (*now)()) {
  End();
  int own = total > 0 ? OpenNonBlocking(descriptor) : -1;
  ownDescriptor_ = own >= 0;
  descriptor_ = total > 0 ? (ownDescriptor_ ? own : descriptor) : -1;
  total_ = total;
  now_ = now;
  start_ = now_();
  nextDraw_ = start_ + kQuietNanoseconds;
  drawnLength_ = 0;
}

void ProgressBar::Update(int64_t done) {
  if (descriptor_ < 0) {
    return;
  }
  uint64_t at = now_();
  if (at >= nextDraw_) {
    Draw(done, at);
    nextDraw_ = at + kRedrawNanoseconds;
  }
}

// What the terminal takes now, without waiting: the bytes written (0 when
// it takes nothing now), or -1 when it is gone.
ssize_t ProgressBar::WriteNow(const char* text, size_t length) {
  int flags = ownDescriptor_ ? O_NONBLOCK : fcntl(descriptor_, F_GETFL);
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

void ProgressBar::End() {
  if (descriptor_ >= 0 && drawnLength_ > 0) {
    char blank[128];
    int length = std::min<int>(drawnLength_, sizeof blank - 2);
    blank[0] = '\r';
    std::memset(blank + 1, ' ', length);
    blank[length + 1] = '\r';
    // After the run: the one write that may wait, and not for long.
    const char* left = blank;
    size_t count = static_cast<size_t>(length) + 2;
    for (long long deadline = NowMs() + kEndMs; count > 0 && NowMs() < deadline;) {
      ssize_t written = WriteNow(left, count);
      if (written < 0) {
        break;
      }
      left += written;
      count -= static_cast<size_t>(written);
      pollfd out{descriptor_, POLLOUT, 0};
      if (count > 0) {
        poll(&out, 1, static_cast<int>(std::max(1LL, deadline - NowMs())));
      }
    }
  }
  if (ownDescriptor_) {
    close(descriptor_);
  }
  ownDescriptor_ = false;
  descriptor_ = -1;
  drawnLength_ = 0;
}

void ProgressBar::Draw(int64_t done, uint64_t at) {
  done = std::clamp<int64_t>(done, 0, total_);
  char bar[kBarWidth + 1];
  // In floating point: done times the width may not fit in 64 bits.
  int filled = std::min(kBarWidth, static_cast<int>(static_cast<double>(done) / total_ * kBarWidth));
  std::memset(bar, '#', filled);
  std::memset(bar + filled, '.', kBarWidth - filled);
  bar[kBarWidth] = '\0';
  uint64_t seconds = (at - start_) / 1'000'000'000u;
  char line[128];
  int length = std::snprintf(line, sizeof line, "\rrecording [%s] %lld/%lld frames, %llu:%02llu elapsed",
                             bar, static_cast<long long>(done), static_cast<long long>(total_),
                             static_cast<unsigned long long>(seconds / 60),
                             static_cast<unsigned long long>(seconds % 60));
  length = std::min<int>(length, sizeof line - 1);
  ssize_t written = WriteNow(line, static_cast<size_t>(length));
  if (written < 0) {
    End();  // the terminal is gone
    return;
  }
  // A line the terminal took only part of is started again next time.
  drawnLength_ = std::max(drawnLength_, static_cast<int>(written) - 1);
}
