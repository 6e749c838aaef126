#include <cstdint>

#include "platform/ticks.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"

// Events are taken as they come; in between, the thread sleeps until the
// next refresh, when it shows the latest picture.
void RefreshedWindowBackend::Run(WindowLink& link) {
  uint64_t period = RefreshNanoseconds();
  uint64_t due = MonotonicNanoseconds();
  while (!link.stop.load(std::memory_order_acquire) && !Lost()) {
    uint64_t now = MonotonicNanoseconds();
    if (now >= due) {
      Refresh();
      // After a stall, start afresh from now rather than catch up.
      due = now - due >= period ? now + period : due + period;
      continue;
    }
    WaitForEvents(static_cast<int>((due - now + 999999) / 1000000));
  }
  // The run's last screen, handed over with the stop, is shown before a
  // window that stays is left to its owner.
  if (!Lost() && WindowStays() && link.pictureReady.load(std::memory_order_acquire)) {
    Refresh();
  }
}
