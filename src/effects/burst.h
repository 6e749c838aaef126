#pragma once
#include <cstdint>

struct State;

// The five-pixel spark: a small diagonal cross.
void DrawSpark(State& s, int16_t x, int16_t y, int16_t color);

// One frame of a burst around (centreX, centreY): the erase call (color 0)
// blanks the previous frame's sparks, the drawing call draws the new ones
// and advances the burst clock. Sets `doneRef` once the clock reaches 3.
void BurstStep(State& s, int16_t centreX, int16_t centreY, int16_t color, double clock,
               bool secondRing, bool& doneRef, double& tRef);
