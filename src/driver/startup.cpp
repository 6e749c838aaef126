/*
 * Fills a State for its first frame, opens the display and takes the start tick last, so that
 * set-up time stays out of the frame rate; CloseDisplay later undoes only the display.
 */
#include "driver/program.h"

#include <cstring>

#include "driver/effect_steps.h"
#include "model/tables.h"

namespace {

void OpenRunDisplay(State& s, std::string& why) {
  s.device = OpenDisplay(s.run.display, s.run.displaySettings, why);
  // Start-up goes on without a device; this flag then stays false.
  s.platform.screen.open = s.device != nullptr;
  if (s.platform.screen.open) {
    // A freshly set mode shows background colour 0 everywhere.
    std::memset(s.platform.screen.pixels, 0, sizeof s.platform.screen.pixels);
  }
}

}  // namespace

void Startup(State& s, std::string& displayWhy) {
  StartPlatformServices(s.platform);
  s.swirlAngle = 360.0;
  s.seed = SeedRandomGenerator(s.platform, s.run.seedGiven, s.run.seed);
  BuildTrigTables(s);
  for (size_t i = 0; i < kEffectCount; ++i) {
    // The switch comes from one table and its starting value from the other, so row i must be the
    // same effect in both.
    s.*kEffectSteps[i].on = s.run.startEffects.*kEffects[i].startsOn;
  }
  ForLoopIndex(s, kBurstDirections, [&] { FillBurstEntry(s); });
  // Every rocket and fountain drop is launched in the first frame.
  ForLoopIndex(s, kRocketCount, [&] { s.rockets[s.loopIndex].done = true; });
  ForLoopIndex(s, kFountainDropCount, [&] { s.fountainDrops[s.loopIndex].done = true; });
  ForLoopIndex(s, kFlakeCount, [&] { SeedFlake(s); });
  s.orbitAngle = 1.0;
  OpenRunDisplay(s, displayWhy);
  s.startTickCount = ReadTickCount(s.platform.ticks);
}

void CloseDisplay(State& s) {
  s.device.reset();
  s.platform.screen.open = false;
}
