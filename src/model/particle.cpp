/*
 * Starts a flight from velocities looked up in the trig tables, which BuildTrigTables must have
 * filled first.
 */
#include "model/particle.h"

#include "model/state.h"

void LaunchParticle(State& s, int16_t angle, int16_t speed, Particle& particle) {
  particle.t = 0;
  particle.done = false;
  particle.secondRing = Random(s, 100) > 50;
  particle.launchX = static_cast<int16_t>(Random(s, 280) + 180);
  particle.color = static_cast<int16_t>(Random(s, 15) + 1);
  particle.bursting = false;
  particle.vy = speed * s.SinTable[angle];
  particle.vx = speed * s.CosTable[angle];
  // The rise ends when gravity has used up vy: 49.05 gives 5.
  particle.apexTime = particle.vy / 9.81;
}
