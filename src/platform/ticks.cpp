/*
 * Turns time since StartTickCounter into ticks; that call must come before ReadTickCount, as it
 * also fills in a missing clock.
 */
#include "platform/ticks.h"

#include <ctime>

uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void StartTickCounter(TickCounter& ticks) {
  if (ticks.nowNanoseconds == nullptr) {
    ticks.nowNanoseconds = MonotonicNanoseconds;
  }
  ticks.originNanoseconds = ticks.nowNanoseconds();
}

uint32_t ReadTickCount(const TickCounter& ticks) {
  uint64_t elapsed = ticks.nowNanoseconds() - ticks.originNanoseconds;
  // 18.2 per second is 182 per 10^10 ns; whole integers keep it exact.
  auto count = static_cast<unsigned __int128>(elapsed) * 182u / 10000000000u;
  // Keeps the low 32 bits, so the count wraps to 0 after 2^32 ticks.
  return static_cast<uint32_t>(count);
}
