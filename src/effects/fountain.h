#pragma once
#include "effects/drop_step.h"

// Moves or erases drop `loopIndex`, drawn at three columns at once. See DropStep.
void FountainStep(State& s, DrawFlag draw);

// The fountain phase of a frame: step every flying drop, launch every
// landed one (a launched drop is first drawn in the next frame).
void FountainPhase(State& s);

// After the fountain key: every drop erased where it stands.
void FountainErasePass(State& s);
