/*
 * Moves an emitter around an orbit and throws short-lived drops from it, each drawn at four points
 * about the centre. EmitterUpdate has to run before SwirlPhase in a frame, since a launch copies
 * the emitter's current offset. DropStep then erases and redraws each drop through SetDropPixels
 * until its clock runs out.
 */
#include "effects/swirl.h"

#include "effects/drop_step.h"
#include "effects/flight.h"
#include "model/state.h"

namespace {

constexpr int32_t kCentreColumn = 320;
constexpr int32_t kUpperRow = 220;
constexpr int32_t kLowerRow = 260;

// Points 1 to 4 in the order they are erased and drawn: the emitter offset
// turned a quarter each way (1, 2) and as it is and mirrored (3, 4), with
// the same flight added to all four. Points 1 and 3 take `oddColour`.
void SetDropPixels(State& s, const Particle& drop, uint8_t oddColour, uint8_t evenColour) {
  FlightOffset at = FlightAt(drop.vx, drop.vy, drop.t);
  int32_t ex = drop.x;
  int32_t ey = drop.y;
  int32_t d = at.across;
  int32_t h = at.height;
  // With ex = 100, ey = 0 and no flight yet, the points are (320, 160), (320, 320), (420, 220) and
  // (220, 260).
  SetPixel(s, kCentreColumn + ey + d, kLowerRow - ex - h, oddColour);
  SetPixel(s, kCentreColumn - ey + d, kUpperRow + ex - h, evenColour);
  SetPixel(s, kCentreColumn + ex + d, kUpperRow + ey - h, oddColour);
  SetPixel(s, kCentreColumn - ex + d, kLowerRow - ey - h, evenColour);
}

void LaunchSwirlDrop(State& s, Particle& drop) {
  // All drops share this angle, and each launch turns it by 0.2, so successive drops fan out.
  if (s.swirlAngle >= 720) {
    s.swirlAngle = 361.0;
  } else {
    s.swirlAngle = s.swirlAngle + 0.2;
  }
  // The integer division puts drops in groups of 80 whose directions lie 120 degrees apart: at
  // swirlAngle 400, drop 1 gets 280 and drop 81 gets 160.
  auto angle = static_cast<int16_t>(Round(s.swirlAngle) - ((s.loopIndex - 1) / 80 + 1) * 120);
  auto speed = static_cast<int16_t>(Random(s, 10) + 5);
  LaunchParticle(s, angle, speed, drop);
  // Gives 0.01 to 0.25; DropStep ends the flight at twice that, so at a clock of 0.5 at the
  // latest.
  drop.apexTime = Random(s, 25) / 100.0 + 0.01;
  // The drop keeps its own copy because the emitter moves on, and erasing must find the pixels
  // that were drawn.
  drop.x = s.emitterX;
  drop.y = s.emitterY;
}

}  // namespace

void EmitterUpdate(State& s) {
  // The angle stays below 360.4, so the rounded index k runs from 1 to 360.
  if (s.orbitAngle >= 360) {
    s.orbitAngle = 1.0;
  } else {
    s.orbitAngle = s.orbitAngle + 0.4;
  }
  int32_t k = Round(s.orbitAngle);
  s.emitterX = static_cast<int16_t>(Round(s.SinTable[k] * 100));
  s.emitterY = static_cast<int16_t>(Round(s.CosTable[k] * 100));
}

void SwirlStep(State& s, DrawFlag draw) {
  DropStep(s.swirlDrops[s.loopIndex], draw, [&](const Particle& drop, uint8_t odd, uint8_t even) {
    SetDropPixels(s, drop, odd, even);
  });
}

void SwirlPhase(State& s) {
  DropPhase(
      s, s.swirlDrops, [&] { SwirlStep(s, DrawFlag::Draw); },
      [&](Particle& drop) { LaunchSwirlDrop(s, drop); });
}

void SwirlErasePass(State& s) {
  ForLoopIndex(s, kSwirlDropCount, [&] { SwirlStep(s, DrawFlag::EraseOnly); });
}
