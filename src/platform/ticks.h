#pragma once
#include <cstdint>

// The timer tick count: 18.2 ticks a second, as the PC's timer interrupt
// counts them, taken from a monotonic clock so that changes of the wall
// clock never disturb it.
struct TickCounter {
  uint64_t (*nowNanoseconds)() = nullptr;  // the clock; tests may set their own
  uint64_t originNanoseconds = 0;
};

uint64_t MonotonicNanoseconds();
inline int64_t MonotonicMilliseconds() {
  return static_cast<int64_t>(MonotonicNanoseconds() / 1'000'000);
}

// Sets the counter's origin to now; the count starts at 0.
void StartTickCounter(TickCounter& ticks);

// The 32-bit tick count since the counter was started.
uint32_t ReadTickCount(const TickCounter& ticks);
