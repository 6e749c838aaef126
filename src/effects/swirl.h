#pragma once
#include "effects/drop_step.h"

// Moves the emitter one step along its orbit; first thing in every frame.
void EmitterUpdate(State& s);

// Moves or erases drop `loopIndex`, drawn at four points placed
// symmetrically about the centre. See DropStep.
void SwirlStep(State& s, DrawFlag draw);

// The swirl phase of a frame: step every flying drop, relaunch every
// expired one from the emitter.
void SwirlPhase(State& s);

// After the swirl key: every drop erased where it stands.
void SwirlErasePass(State& s);
