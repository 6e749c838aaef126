#pragma once
#include <cstdint>

// One snow flake.
struct Flake {
  int16_t phase;     // sway counter, 0 .. 51
  double x;          // column; never clamped or wrapped
  double y;          // row, growing downward
  double fallSpeed;  // 0.5, 0.7, 0.9, 1.1 or 1.3 pixels a step
  double drift;      // 0 until the first sway turn, then +0.2 or -0.2
};

inline constexpr int16_t kFlakeCount = 300;
