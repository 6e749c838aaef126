#pragma once
#include <cstdint>

#include "model/flake.h"

struct State;

// Seeds flake `loopIndex` at start-up: four draws, nothing drawn.
void SeedFlake(State& s);

// Moves flake `loopIndex` one step: erase, sway, fall, draw in `color`.
void SnowStep(State& s, uint8_t color);

// The snow phase of a frame: every flake either comes to rest and starts
// again at the top, or takes a step in white.
void SnowPhase(State& s);

// After the snow key: every flake takes one step in black.
void SnowErasePass(State& s);
