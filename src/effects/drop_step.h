#pragma once
#include <cstdint>

#include "model/state.h"

// What a fountain or swirl step does after erasing the drop: nothing more,
// or advance its clock and draw it anew (or mark it landed).
enum class DrawFlag : bool { EraseOnly = false, Draw = true };

// The step fountain and swirl drops share; they differ only in where the
// drop's pixels go, which `setPixels(drop, firstColour, secondColour)`
// draws. Erases the drop at its clock; then, drawing, advances the clock
// by 0.02 and either marks the drop done, once the clock is no longer
// below twice its apex time, or draws it in 17 - color and color.
template <typename SetPixels>
inline void DropStep(Particle& stored, DrawFlag draw, SetPixels setPixels) {
  constexpr double kClockStep = 0.02;
  // Worked on as a local copy: as far as the compiler knows, a pixel store
  // could change any field, and it would read them all again after each.
  Particle drop = stored;
  setPixels(drop, 0, 0);
  if (draw == DrawFlag::EraseOnly) {
    return;
  }
  drop.t = drop.t + kClockStep;
  stored.t = drop.t;
  if (!(2 * drop.apexTime > drop.t)) {
    stored.done = true;
    return;
  }
  stored.done = false;
  setPixels(drop, static_cast<uint8_t>(17 - drop.color), static_cast<uint8_t>(drop.color));
}

// A drop phase: every drop in flight takes its step; every landed one is
// launched instead, and first stepped in the next frame.
template <size_t N, typename Step, typename Launch>
inline void DropPhase(State& s, OneBased<Particle, N>& drops, Step step, Launch launch) {
  ForLoopIndex(s, static_cast<int16_t>(N), [&] {
    Particle& drop = drops[s.loopIndex];
    if (!drop.done) {
      step();
    } else {
      launch(drop);
    }
  });
}
