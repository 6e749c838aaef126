#include "effects/burst.h"

#include "model/state.h"

namespace {

constexpr double kClockStep = 0.1;
constexpr double kFirstRingEnd = 2.0;
constexpr double kSecondRingDelay = 1.0;
constexpr double kBurstEnd = 3.0;

// Inlined into the burst loop, which keeps its clock and tables in
// registers across the forty sparks of a frame.
[[gnu::always_inline]] inline void Spark(State& s, int16_t x, int16_t y, int16_t color) {
  auto c = static_cast<uint8_t>(color);
  SetPixel(s, x + 1, y - 1, c);
  SetPixel(s, x - 1, y - 1, c);
  SetPixel(s, x, y, c);
  SetPixel(s, x + 1, y + 1, c);
  SetPixel(s, x - 1, y + 1, c);
}

}  // namespace

void DrawSpark(State& s, int16_t x, int16_t y, int16_t color) { Spark(s, x, y, color); }

void BurstStep(State& s, int16_t centreX, int16_t centreY, int16_t color, double clock,
               bool secondRing, bool& doneRef, double& tRef) {
  // The erase call works at the previous drawing call's clock.
  double tau = color == 0 ? clock - kClockStep : clock;
  for (int k = 1; k <= kBurstDirections; ++k) {
    if (tau < kFirstRingEnd) {
      Spark(s, Sum16(centreX + Round(s.BurstX[k] * tau)),
                Sum16(centreY + Round(s.BurstY[k] * tau + (4.9 * tau) * tau)), color);
    }
    if (tau > kSecondRingDelay && secondRing) {
      double late = tau - kSecondRingDelay;
      Spark(s, Sum16(centreX + Round(late * s.BurstX[k])),
                Sum16(centreY + Round(late * s.BurstY[k] + (late * 4.9) * late)), color);
    }
  }
  if (tau >= kBurstEnd) {
    doneRef = true;
  }
  if (color != 0) {
    tRef = tau + kClockStep;
  }
}
