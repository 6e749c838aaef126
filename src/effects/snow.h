#pragma once
#include <cstdint>

struct State;

// One snow flake.
struct Flake {
  int16_t phase;     // sway counter, 0 .. 51
  double x;          // column; never clamped or wrapped
  double y;          // row, growing downward
  double fallSpeed;  // 0.5, 0.7, 0.9, 1.1 or 1.3 pixels a step
  double drift;      // 0 until the first sway turn, then +0.2 or -0.2
};

inline constexpr int16_t kFlakeCount = 300;

// Seeds flake `loopIndex` at start-up: four draws, nothing drawn.
void SeedFlake(State& s);

// Moves flake `loopIndex` one step: erase, sway, fall, draw in `color`.
void SnowStep(State& s, uint8_t color);

// The snow phase of a frame: every flake either comes to rest and starts
// again at the top, or takes a step in white.
void SnowPhase(State& s);

// After the snow key: every flake takes one step in black.
void SnowErasePass(State& s);
