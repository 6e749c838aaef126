#pragma once
#include <cstdint>

struct State;

// A thrown thing: a rocket, a fountain drop or a swirl drop. What the
// fields mean differs a little between the three; see the effects.
struct Particle {
  double apexTime;  // time from launch to the top of the throw
  double vx;        // launch velocity, horizontal part
  double vy;        // launch velocity, vertical part (up is positive)
  double t;         // the element's clock
  int16_t x;        // a position of the effect's own, never set by a launch
  int16_t y;
  int16_t launchX;  // launch column, 180 .. 459
  int16_t color;    // 1 .. 15
  bool done;        // the flight is over: launch it again
  bool bursting;    // rocket only: the burst has begun
  bool secondRing;  // rocket only: the burst has a second ring
};

// Starts a new flight at `angle` degrees (1 .. 720) and `speed`. Draws three
// random numbers, always in the order 100, 280, 15. Leaves x and y alone.
void LaunchParticle(State& s, int16_t angle, int16_t speed, Particle& particle);
