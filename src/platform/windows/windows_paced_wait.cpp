// The paced wait on Windows. Sleep counts in the system's timer ticks of
// about 15.6 ms, a whole frame at 60 a second; a high-resolution waitable
// timer (Windows 10 1803 on) wakes within a fraction of a millisecond.
// The timer is made for each wait and closed after it: a few microseconds,
// against a frame's 16.7 ms, for no state kept between frames. The
// monotonic clock is ticks.cpp's: MinGW-w64's clock_gettime reads the
// performance counter.
#include <windows.h>
#include <timeapi.h>

#include "platform/signals.h"
#include "platform/ticks.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

void SleepUnlessStopped(uint64_t dueNanoseconds) {
  uint64_t now = MonotonicNanoseconds();
  if (now >= dueNanoseconds || PendingStopSignal() != 0) {
    return;
  }
  uint64_t wait = dueNanoseconds - now;
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  LARGE_INTEGER relative;
  relative.QuadPart = -static_cast<LONGLONG>((wait + 99) / 100);  // 100 ns units; negative: from now
  if (timer != nullptr && SetWaitableTimer(timer, &relative, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer, INFINITE);
    CloseHandle(timer);
    return;
  }
  if (timer != nullptr) {
    CloseHandle(timer);
  }
  // Older Windows: the finest resolution of the system timer, for this wait.
  timeBeginPeriod(1);
  Sleep(static_cast<DWORD>(wait / 1000000u));
  timeEndPeriod(1);
}
