#include "effects/fountain.h"

#include "model/state.h"
#include "effects/flight.h"

namespace {

constexpr int32_t kGroundRow = 470;
constexpr int32_t kCentreColumn = 320;
constexpr int32_t kLeftColumn = 106;
constexpr int32_t kRightColumn = 533;
constexpr double kClockStep = 0.02;

// Centre, left, right: the order the copies are erased and drawn in.
void SetDropPixels(State& s, const Particle& drop, uint8_t centreColour, uint8_t sideColour) {
  FlightOffset at = FlightAt(drop.vx, drop.vy, drop.t);
  int16_t row = Sum16(kGroundRow - at.height);
  SetPixel(s, kCentreColumn + at.across, row, centreColour);
  SetPixel(s, kLeftColumn + at.across, row, sideColour);
  SetPixel(s, kRightColumn + at.across, row, sideColour);
}

}  // namespace

void FountainStep(State& s, bool draw) {
  Particle& stored = s.fountainDrops[s.loopIndex];
  // Worked on as a local copy: as far as the compiler knows, a pixel store
  // could change any field, and it would read them all again after each.
  Particle drop = stored;
  SetDropPixels(s, drop, 0, 0);
  if (!draw) {
    return;
  }
  drop.t = drop.t + kClockStep;
  stored.t = drop.t;
  if (!(2 * drop.apexTime > drop.t)) {
    stored.done = true;
    return;
  }
  stored.done = false;
  SetDropPixels(s, drop, static_cast<uint8_t>(17 - drop.color), static_cast<uint8_t>(drop.color));
}

void FountainPhase(State& s) {
  ForLoopIndex(s, kFountainDropCount, [&] {
    Particle& drop = s.fountainDrops[s.loopIndex];
    if (!drop.done) {
      FountainStep(s, true);
    } else {
      auto angle = static_cast<int16_t>(Random(s, 148) + 16);
      auto speed = static_cast<int16_t>(Random(s, 10) + 3);
      LaunchParticle(s, angle, speed, drop);
    }
  });
}

void FountainErasePass(State& s) {
  ForLoopIndex(s, kFountainDropCount, [&] { FountainStep(s, false); });
}
