// The monotonic clock and the paced wait on POSIX systems.
#include <ctime>

#include "platform/signals.h"
#include "platform/ticks.h"

uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void SleepUntil(TickCounter&, uint64_t due) {
  timespec until{static_cast<time_t>(due / 1000000000u), static_cast<long>(due % 1000000000u)};
  // The deadline is absolute, so a wait that a signal interrupts resumes without growing longer.
  // Only a pending stop signal ends it early; a deadline already past returns at once.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    if (PendingStopSignal() != 0) {
      return;
    }
  }
}
