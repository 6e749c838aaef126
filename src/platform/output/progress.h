#pragma once
#include <cstdint>

#include "platform/output/progress_output.h"

// A one-line progress bar for a long run with a known end: frames done,
// of how many, and the time taken so far, redrawn in place with \r.
//
// It keeps quiet for the first kQuietNanoseconds, so that a short run
// shows nothing, and then redraws at most every kRedrawNanoseconds: the
// frame loop calls Update every frame, and a terminal is slow. Its writes
// never wait: a terminal that takes nothing now (stopped by Ctrl-S) misses
// a redraw, and the next one starts the line again. Only the clearing at
// the end waits, for at most kEndMs.
class ProgressBar {
 public:
  static constexpr uint64_t kQuietNanoseconds = 500'000'000;
  static constexpr uint64_t kRedrawNanoseconds = 250'000'000;
  static constexpr int kEndMs = 1000;

  ProgressBar() = default;
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() { End(); }

  // Starts a bar of `total` frames on `descriptor`, timed by `now`.
  void Start(int64_t total, int descriptor, uint64_t (*now)());
  void Update(int64_t done);
  // Clears the line, if anything was drawn.
  void End();

 private:
  void Draw(int64_t done, uint64_t at);

  ProgressOutput out_;  // not open: not started
  int64_t total_ = 0;
  uint64_t (*now_)() = nullptr;
  uint64_t start_ = 0;
  uint64_t nextDraw_ = 0;
  int drawnLength_ = 0;
};
