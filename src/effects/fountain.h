#pragma once

struct State;

// Moves or erases drop `loopIndex`, drawn at three columns at once. With
// `draw` false it only erases; with `draw` true it also advances the clock
// and draws the drop anew, or marks it landed.
void FountainStep(State& s, bool draw);

// The fountain phase of a frame: step every flying drop, launch every
// landed one (a launched drop is first drawn in the next frame).
void FountainPhase(State& s);

// After the fountain key: every drop erased where it stands.
void FountainErasePass(State& s);
