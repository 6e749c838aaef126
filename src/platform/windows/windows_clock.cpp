// The monotonic clock and the paced wait on Windows: the performance
// counter, and a high-resolution waitable timer, since Sleep counts in the
// system's timer ticks of about 15.6 ms, a whole frame at 60 a second.
#include <windows.h>
#include <timeapi.h>

#include "platform/signals.h"
#include "platform/ticks.h"

uint64_t MonotonicNanoseconds() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  auto ticks = static_cast<uint64_t>(count.QuadPart);
  auto perSecond = static_cast<uint64_t>(frequency.QuadPart);
  return ticks / perSecond * 1000000000u + ticks % perSecond * 1000000000u / perSecond;
}

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// Made at the first wait and kept for the run. Windows before 10 (1803)
// has no high-resolution timers: the plain one is then asked for the
// system's finest timer resolution.
HANDLE WaitTimer(TickCounter& ticks) {
  if (ticks.waitTimer == nullptr) {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
    if (timer == nullptr) {
      timeBeginPeriod(1);
      timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    ticks.waitTimer = timer;
  }
  return static_cast<HANDLE>(ticks.waitTimer);
}

}  // namespace

void SleepUntil(TickCounter& ticks, uint64_t due) {
  uint64_t now = MonotonicNanoseconds();
  if (now >= due || PendingStopSignal() != 0) {
    return;
  }
  HANDLE timer = WaitTimer(ticks);
  LARGE_INTEGER relative;
  relative.QuadPart = -static_cast<LONGLONG>((due - now + 99) / 100);  // in 100 ns, negative: from now
  if (timer == nullptr || !SetWaitableTimer(timer, &relative, 0, nullptr, nullptr, FALSE)) {
    Sleep(static_cast<DWORD>((due - now) / 1000000u));
    return;
  }
  WaitForSingleObject(timer, INFINITE);
}
