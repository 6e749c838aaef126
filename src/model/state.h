#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/flake.h"
#include "model/one_based.h"
#include "model/particle.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "platform/run_settings.h"

inline constexpr int16_t kRocketCount = 10;
inline constexpr int16_t kFountainDropCount = 80;
inline constexpr int16_t kSwirlDropCount = 240;
inline constexpr int16_t kBurstDirections = 20;

// The whole program-wide state. Everything starts at zero, as the program
// expects before its first start-up step; a test builds a fresh one.
struct State {
  Platform platform;  // the services
  RunSettings run;    // what the run is asked to do

  // The run around the frame loop: the seed it uses, its display and what
  // that reported, how far the scripted keys went, when the next paced
  // frame is due, and the signal that ended it, if one did.
  uint32_t seed;
  std::unique_ptr<DisplayDevice> device;
  DeviceEvents deviceEvents;
  size_t scriptNext;
  uint64_t nextFrameDue;
  int stopSignal;

  // The loop index every counted loop runs, and through which the snow,
  // fountain and swirl steps learn which element they work on.
  int16_t loopIndex;

  bool snowOn;
  bool fireworksOn;
  bool fountainsOn;
  bool swirlOn;

  int64_t frameCount;  // a run may go on for any number of frames
  // The tick count when the loop began and when it ended: the exit
  // report's elapsed ticks are their difference's low 16 bits, and the
  // whole difference for runs too long for 16 bits (FrameRateFigure).
  uint32_t startTickCount;
  uint32_t endTickCount;
  uint8_t lastKey;

  OneBased<Flake, kFlakeCount> flakes;
  OneBased<Particle, kRocketCount> rockets;
  OneBased<Particle, kFountainDropCount> fountainDrops;
  OneBased<Particle, kSwirlDropCount> swirlDrops;

  RealTable CosTable;
  RealTable SinTable;
  OneBased<double, kBurstDirections> BurstX;
  OneBased<double, kBurstDirections> BurstY;

  double swirlAngle;
  double orbitAngle;
  int16_t emitterX;
  int16_t emitterY;
};

// Runs the program-wide loop index from 1 to `bound`, leaving it at the
// bound, as every counted loop of the program does.
template <typename Body>
inline void ForLoopIndex(State& s, int16_t bound, Body body) {
  for (int16_t index = 1; index <= bound; ++index) {
    s.loopIndex = index;
    body();
  }
}

inline int32_t Random(State& s, uint32_t n) { return Random(s.platform.random, n); }

inline void SetPixel(State& s, int32_t x, int32_t y, uint8_t colour) {
  PutPixel(s.platform.screen, x, y, colour);
}

// A 16-bit sum, for the coordinates the effects keep in their records.
inline int16_t Sum16(int32_t value) { return static_cast<int16_t>(value); }
