#include "driver/program.h"
#include "effects/snow.h"
#include "model/tables.h"

void Startup(State& s, std::string& displayWhy) {
  StartPlatformServices(s.platform);
  s.swirlAngle = 360.0;
  SeedRandomGenerator(s.platform);
  BuildTrigTables(s);
  const StartEffects& on = s.platform.startEffects;
  s.snowOn = on.snow;
  s.fountainsOn = on.fountains;
  s.fireworksOn = on.fireworks;
  s.swirlOn = on.swirl;
  ForLoopIndex(s, kBurstDirections, [&] { FillBurstEntry(s); });
  // Every rocket and fountain drop is launched in the first frame.
  ForLoopIndex(s, kRocketCount, [&] { s.rockets[s.loopIndex].done = true; });
  ForLoopIndex(s, kFountainDropCount, [&] { s.fountainDrops[s.loopIndex].done = true; });
  ForLoopIndex(s, kFlakeCount, [&] { SeedFlake(s); });
  s.orbitAngle = 1.0;
  OpenDisplay(s.platform, displayWhy);
  s.startTickCount = ReadTickCount(s.platform.ticks);
  s.startTicks = static_cast<uint16_t>(s.startTickCount);
}
