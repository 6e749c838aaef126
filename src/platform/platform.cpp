/*
 * Starts the tick counter and sets the random seed, reading the clock only when no seed is given.
 */
#include "platform/platform.h"

void StartPlatformServices(Platform& platform) { StartTickCounter(platform.ticks); }

uint32_t SeedRandomGenerator(Platform& platform, bool seedGiven, uint32_t seed) {
  platform.random.seed = seedGiven ? seed : SeedFromTimeOfDay();
  return platform.random.seed;
}
