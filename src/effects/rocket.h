#pragma once
#include <cstdint>

struct State;
struct Particle;

// The eight-pixel head: a point two rows high over a block 3 wide, 2 high.
void DrawRocketHead(State& s, int16_t x, int16_t y, int16_t color);

// One rocket's erase call (color 0) or drawing call. The first eleven
// arguments are the rocket's fields as they stand at the call; the last
// five are the fields the step writes back.
void RocketStep(State& s, double apexTime, double vx, double vy, double t, int16_t x, int16_t y,
                int16_t launchX, int16_t color, bool done, bool bursting, bool secondRing,
                double& tRef, bool& doneRef, bool& burstingRef, int16_t& xRef, int16_t& yRef);

// RocketStep on `rocket`, its fields read at the moment of the call.
void RocketStepOn(State& s, Particle& rocket, int16_t color);

// The fireworks phase of a frame: per rocket, erase, relaunch if done, draw.
void FireworksPhase(State& s);

// After the fireworks key: every rocket's erase call alone.
void FireworksErasePass(State& s);
