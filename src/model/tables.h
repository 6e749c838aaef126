#pragma once

struct State;

// Degrees to radians, by the program's own constant for 180 / pi.
double DegToRad(double degrees);

// Takes the cosine and sine blocks from the heap (room for 900 reals each,
// the cosine's first) and fills entries 1 .. 720 with the cosine and sine of
// that many degrees. Runs the program-wide loop index and leaves it at 720.
void BuildTrigTables(State& s);

// Entry k (the loop index) of the spark directions: 30 pixels per unit of
// burst time at 18k degrees.
void FillBurstEntry(State& s);
