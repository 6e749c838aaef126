/*
 * Flies the fountain drops, each shown as three copies that share one flight. DropStep keeps the
 * clock and decides when to erase and draw, calling back into SetDropPixels for the pixels.
 * FountainPhase steps or launches a drop by its done flag.
 */
#include "effects/fountain.h"

#include "effects/drop_step.h"
#include "effects/flight.h"
#include "model/state.h"

namespace {

constexpr int32_t kGroundRow = 470;
constexpr int32_t kCentreColumn = 320;
constexpr int32_t kLeftColumn = 106;
constexpr int32_t kRightColumn = 533;

// Centre, left, right: the order the copies are erased and drawn in.
void SetDropPixels(State& s, const Particle& drop, uint8_t centreColour, uint8_t sideColour) {
  FlightOffset at = FlightAt(drop.vx, drop.vy, drop.t);
  int16_t row = Sum16(kGroundRow - at.height);
  SetPixel(s, kCentreColumn + at.across, row, centreColour);
  SetPixel(s, kLeftColumn + at.across, row, sideColour);
  SetPixel(s, kRightColumn + at.across, row, sideColour);
}

}  // namespace

void FountainStep(State& s, DrawFlag draw) {
  DropStep(s.fountainDrops[s.loopIndex], draw, [&](const Particle& drop, uint8_t centre, uint8_t side) {
    // A drop of colour 4 is drawn in 13 at the centre and in 4 at both sides.
    SetDropPixels(s, drop, centre, side);
  });
}

void FountainPhase(State& s) {
  DropPhase(
      s, s.fountainDrops, [&] { FountainStep(s, DrawFlag::Draw); },
      [&](Particle& drop) {
        // Angles run from 16 to 163, speeds from 3 to 12. Swapping the two draws would change the
        // picture a given seed gives.
        auto angle = static_cast<int16_t>(Random(s, 148) + 16);
        auto speed = static_cast<int16_t>(Random(s, 10) + 3);
        LaunchParticle(s, angle, speed, drop);
      });
}

void FountainErasePass(State& s) {
  ForLoopIndex(s, kFountainDropCount, [&] { FountainStep(s, DrawFlag::EraseOnly); });
}
