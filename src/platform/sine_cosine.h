#pragma once

// Sine and cosine of radians, the same bits on every platform.
//
// The C libraries disagree in the last bits (MinGW-w64's cosine of 90
// degrees is 0x1.10e8d3p-41 where glibc's is 0x1.10e8d313198a3p-41), and
// the tables built from these values steer every pixel of the fireworks and
// the swirl. These are computed in double-double arithmetic, about 104
// bits, and rounded once, so they give the correctly rounded result, which
// is also glibc's for every argument the tables use (the tests check all
// 1440 against it).
//
// Meant for the table's range, |x| < 2^20; they are not fast, and are called
// only at start-up.
double Sine(double x);
double Cosine(double x);
