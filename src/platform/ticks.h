#pragma once
#include <cstdint>

// The timer tick count: 18.2 ticks a second, as the PC's timer interrupt
// counts them, taken from a monotonic clock so that changes of the wall
// clock never disturb it.
struct TickCounter {
  uint64_t (*nowNanoseconds)() = nullptr;  // the clock; tests may set their own
  uint64_t originNanoseconds = 0;
  void* waitTimer = nullptr;  // Windows: the timer of paced waits, made at the first
};

// The monotonic clock, in nanoseconds from an arbitrary start.
uint64_t MonotonicNanoseconds();

// Waits until the monotonic clock reaches `due`, or a stop signal comes.
void SleepUntil(TickCounter& ticks, uint64_t due);

// Sets the counter's origin to now; the count starts at 0.
void StartTickCounter(TickCounter& ticks);

// The 32-bit tick count since the counter was started.
uint32_t ReadTickCount(const TickCounter& ticks);
