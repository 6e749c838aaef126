/*
 * Flies each rocket as a moving head until 0.3 past its apex time, then hands it to BurstStep
 * until the burst marks it done. Both stages share the clock field t, and each frame makes an
 * erase call followed by a drawing call. The erase call works one clock step back, where the last
 * drawing call left its pixels.
 */
#include "effects/rocket.h"

#include "model/state.h"
#include "effects/burst.h"

namespace {

constexpr int32_t kGroundRow = 470;
constexpr double kClockStep = 0.03;
constexpr double kBurstDelay = 0.3;

int16_t HeadColumn(int16_t launchX, double vx, double tau) {
  return Sum16(launchX + Round((10 * vx) * tau));
}

// With vy 10 and tau 1 the height is (10 - 4.9) * 10 = 51 pixels, so the row is 419.
int16_t HeadRow(double vy, double tau) {
  return Sum16(kGroundRow - Round((vy * tau - (4.9 * tau) * tau) * 10));
}

}  // namespace

void DrawRocketHead(State& s, int16_t x, int16_t y, int16_t color) {
  auto c = static_cast<uint8_t>(color);
  SetPixel(s, x, y - 2, c);
  SetPixel(s, x, y - 1, c);
  SetPixel(s, x + 1, y, c);
  SetPixel(s, x - 1, y, c);
  SetPixel(s, x, y, c);
  SetPixel(s, x, y + 1, c);
  SetPixel(s, x + 1, y + 1, c);
  SetPixel(s, x - 1, y + 1, c);
}

void RocketStep(State& s, double apexTime, double vx, double vy, double t, int16_t x, int16_t y,
                int16_t launchX, int16_t color, bool /*done*/, bool bursting, bool secondRing,
                double& tRef, bool& doneRef, bool& burstingRef, int16_t& xRef, int16_t& yRef) {
  // An erase call leaves the flag alone, so a done set by the last drawing call is still there for
  // the relaunch test in FireworksPhase.
  if (color != 0) {
    doneRef = false;
  }
  // Only an erase call starts the burst, one clock step past the last head.
  if (color == 0 && !bursting && apexTime + kBurstDelay <= t) {
    burstingRef = true;
    xRef = HeadColumn(launchX, vx, t);
    yRef = HeadRow(vy, t);
    tRef = 0;
  }
  // This is the value from before the call: the erase call that starts a burst still goes on to
  // blank the last head below.
  if (bursting) {
    BurstStep(s, x, y, color, t, secondRing, doneRef, tRef);
    return;
  }
  double tau = color == 0 ? t - kClockStep : t;
  DrawRocketHead(s, HeadColumn(launchX, vx, tau), HeadRow(vy, tau), color);
  // The field, not the value passed: a burst begun above keeps its clock 0.
  if (!burstingRef) {
    // Only drawing moves the clock on: at t = 0.30 the erase call works at 0.27 and writes back
    // 0.30, then the drawing call leaves 0.33.
    tRef = tau + kClockStep;
  }
}

void RocketStepOn(State& s, Particle& r, int16_t color) {
  RocketStep(s, r.apexTime, r.vx, r.vy, r.t, r.x, r.y, r.launchX, color, r.done, r.bursting,
             r.secondRing, r.t, r.done, r.bursting, r.x, r.y);
}

void FireworksPhase(State& s) {
  ForLoopIndex(s, kRocketCount, [&] {
    Particle& rocket = s.rockets[s.loopIndex];
    RocketStepOn(s, rocket, 0);
    // Tested after the erase call, which needs the old centre and clock to blank the last sparks.
    if (rocket.done) {
      auto angle = static_cast<int16_t>(Random(s, 30) + 75);
      auto speed = static_cast<int16_t>(Random(s, 15) + 15);
      LaunchParticle(s, angle, speed, rocket);
    }
    RocketStepOn(s, rocket, rocket.color);
  });
}

void FireworksErasePass(State& s) {
  ForLoopIndex(s, kRocketCount, [&] { RocketStepOn(s, s.rockets[s.loopIndex], 0); });
}
