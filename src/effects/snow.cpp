#include "effects/snow.h"

#include "model/state.h"

namespace {

// The band at the bottom where flakes come to rest: rows 470 .. 478 are
// the random floor a flake must pass.
constexpr int32_t kRestRow = 470;
constexpr uint32_t kRestRows = 9;
constexpr int16_t kLastPhase = 51;

double RandomFallSpeed(State& s) { return Random(s, 5) / 5.0 + 0.5; }

}  // namespace

void SeedFlake(State& s) {
  Flake& flake = s.flakes[s.loopIndex];
  flake.x = Random(s, 640);
  flake.y = Random(s, 460) + 1;
  flake.fallSpeed = RandomFallSpeed(s);
  flake.phase = static_cast<int16_t>(Random(s, 50));
}

namespace {

// The step itself, inlined into the snow phase: it runs 300 times a frame,
// and the call would cost as much as a third of it.
[[gnu::always_inline]] inline void StepFlake(State& s, uint8_t color) {
  Flake& flake = s.flakes[s.loopIndex];
  flake.phase = flake.phase >= kLastPhase ? 0 : static_cast<int16_t>(flake.phase + 1);
  // The sway turns before the move, so the turning step already drifts.
  if (flake.phase == 26) {
    flake.drift = 0.2;
  } else if (flake.phase == 50) {
    flake.drift = -0.2;
  }
  // Read into locals: a pixel store could alias any field as far as the
  // compiler knows, and would force it to read them all again.
  double x = flake.x;
  double y = flake.y;
  SetPixel(s, Round(x), Round(y), 0);
  y = y + flake.fallSpeed;
  x = x + flake.drift;
  flake.y = y;
  flake.x = x;
  SetPixel(s, Round(x), Round(y), color);
}

}  // namespace

void SnowStep(State& s, uint8_t color) { StepFlake(s, color); }

void SnowPhase(State& s) {
  ForLoopIndex(s, kFlakeCount, [&] {
    Flake& flake = s.flakes[s.loopIndex];
    int32_t floor = Random(s, kRestRows) + kRestRow;
    if (flake.y > floor) {
      // At rest: its last pixel stays as settled snow.
      flake.x = Random(s, 640);
      flake.y = 1.0;
      flake.fallSpeed = RandomFallSpeed(s);
    } else {
      StepFlake(s, 15);
    }
  });
}

void SnowErasePass(State& s) {
  ForLoopIndex(s, kFlakeCount, [&] { SnowStep(s, 0); });
}
