#include "platform/window_host/window_link.h"

#include <cstring>

namespace {

// Keys wait in the link rather than being dropped while the buffer is
// full; the link itself keeps only the newest. True when none is left.
bool MoveKeys(WindowLink& link, KeyBuffer& keys) {
  PcKey key;
  while (link.keys.Front(key)) {
    bool fitted = key.extended ? PushExtendedKey(keys, key.code) : PushKeyCode(keys, key.code);
    if (!fitted) {
      return false;
    }
    link.keys.PopFront();
  }
  return true;
}

}  // namespace

bool GiveWindowPicture(WindowLink& link, const Screen& screen) {
  // The loop owns the picture while it is asked for: it still holds the
  // last one given.
  if (link.changedPicturesOnly && std::memcmp(link.picture, screen.pixels, sizeof link.picture) == 0) {
    return false;
  }
  std::memcpy(link.picture, screen.pixels, sizeof link.picture);
  link.asks.fetch_and(~WindowLink::kWantPicture, std::memory_order_relaxed);
  link.pictureReady.store(true, std::memory_order_release);
  return true;
}

void TellWindowLost(WindowLink& link, const char* reason) {
  link.lostReason = reason;
  link.asks.fetch_or(WindowLink::kLost, std::memory_order_release);
}

void TellWindowLostParked(WindowLink& link, const char* reason) {
  link.parked.store(true, std::memory_order_release);
  TellWindowLost(link, reason);
}

bool AnswerWindowAsks(WindowLink& link, uint32_t asks, const Screen& screen, KeyBuffer& keys,
                      DeviceEvents& events, bool& keysHeld) {
  if ((asks & WindowLink::kKeys) != 0) {
    // Cleared before the keys are read, so a key pushed meanwhile asks again.
    link.asks.fetch_and(~WindowLink::kKeys, std::memory_order_acq_rel);
  }
  if ((asks & WindowLink::kKeys) != 0 || keysHeld) {
    keysHeld = !MoveKeys(link, keys);
  }
  bool given = (asks & WindowLink::kWantPicture) != 0 && GiveWindowPicture(link, screen);
  if ((asks & WindowLink::kClose) != 0) {
    events.closeRequested = true;
  }
  if ((asks & WindowLink::kLost) != 0) {
    events.lost = true;
    events.lostReason = link.lostReason;
  }
  return given;
}
