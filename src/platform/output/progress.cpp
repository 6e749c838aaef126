#include "platform/output/progress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kBarWidth = 30;

}  // namespace

void ProgressBar::Start(int64_t total, int descriptor, uint64_t (*now)()) {
  End();
  if (total > 0) {
    out_.Open(descriptor);
  }
  total_ = total;
  now_ = now;
  start_ = now_();
  nextDraw_ = start_ + kQuietNanoseconds;
  drawnLength_ = 0;
}

void ProgressBar::Update(int64_t done) {
  if (!out_.IsOpen()) {
    return;
  }
  uint64_t at = now_();
  if (at >= nextDraw_) {
    Draw(done, at);
    nextDraw_ = at + kRedrawNanoseconds;
  }
}

void ProgressBar::End() {
  if (out_.IsOpen() && drawnLength_ > 0) {
    char blank[128];
    int length = std::min<int>(drawnLength_, sizeof blank - 2);
    blank[0] = '\r';
    std::memset(blank + 1, ' ', length);
    blank[length + 1] = '\r';
    // After the run: the one write that may wait, and not for long.
    out_.WriteWithin(blank, static_cast<size_t>(length) + 2, kEndMs);
  }
  out_.Close();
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
  ssize_t written = out_.WriteNow(line, static_cast<size_t>(length));
  if (written < 0) {
    End();  // the terminal is lost
    return;
  }
  // A line the terminal took only part of is started again next time.
  drawnLength_ = std::max(drawnLength_, static_cast<int>(written) - 1);
}
