#pragma once
#include <cstdint>

#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/rounding.h"
#include "platform/screen.h"
#include "platform/ticks.h"

// The services the program runs on, as a PC gave them: the screen memory,
// the keyboard's buffer, the one random sequence, the tick counter and the
// heap. What a run is asked to do (its seed, keys, display, pace) is kept
// apart, in RunSettings.
struct Platform {
  Screen screen;
  KeyBuffer keys;
  RandomGenerator random;
  TickCounter ticks;
  Heap heap;
};

// Starts the services that need it: the tick counter.
void StartPlatformServices(Platform& platform);

// Seeds the generator with `seed` when one is given, else from the time of
// day; gives the seed used.
uint32_t SeedRandomGenerator(Platform& platform, bool seedGiven, uint32_t seed);
