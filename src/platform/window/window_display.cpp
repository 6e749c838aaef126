// The screen in a desktop window (SDL2). The frame loop's side of it: once
// a refresh it copies the screen for the window's thread, which does the
// drawing, and it moves typed keys into the key buffer. A frame with
// nothing asked of it costs one atomic load.
#include <atomic>
#include <cstring>

#include "platform/display.h"
#include "platform/window/window_link.h"
#include "platform/window/window_thread.h"
#include "platform/window/x_connection.h"

namespace {

// SDL has one video state per process: one window at a time.
std::atomic<bool> windowOpen = false;

class WindowDisplay final : public DisplayDevice {
 public:
  explicit WindowDisplay(const DisplaySettings& settings) : thread_(link_, settings) {}
  ~WindowDisplay() override { windowOpen.store(false); }
  const char* Name() const override { return "window"; }
  bool Open(std::string& why) { return thread_.Start(why); }
  void Update(const Screen& screen, KeyBuffer& keys, DeviceEvents& events) override;

 private:
  bool MoveKeys(KeyBuffer& keys);

  std::shared_ptr<WindowLink> link_ = std::make_shared<WindowLink>();
  WindowThread thread_;
  bool keysHeld_ = false;  // keys wait in the link for room in the buffer
};

void WindowDisplay::Update(const Screen& screen, KeyBuffer& keys, DeviceEvents& events) {
  WindowLink& link = *link_;
  uint32_t asks = link.asks.load(std::memory_order_acquire);
  if (asks == 0 && !keysHeld_) {
    return;
  }
  if ((asks & WindowLink::kKeys) != 0) {
    // Cleared before the keys are read, so a key pushed meanwhile asks again.
    link.asks.fetch_and(~WindowLink::kKeys, std::memory_order_acq_rel);
  }
  if ((asks & WindowLink::kKeys) != 0 || keysHeld_) {
    keysHeld_ = !MoveKeys(keys);
  }
  if ((asks & WindowLink::kWantPicture) != 0) {
    std::memcpy(link.picture, screen.pixels, sizeof link.picture);
    link.asks.fetch_and(~WindowLink::kWantPicture, std::memory_order_relaxed);
    link.pictureReady.store(true, std::memory_order_release);
  }
  if ((asks & WindowLink::kClose) != 0) {
    events.closeRequested = true;
  }
  if ((asks & WindowLink::kLost) != 0) {
    events.lost = true;
    events.lostReason = link.lostReason;
  }
}

// Keys wait in the link rather than being dropped while the buffer is
// full; the link itself keeps only the newest. True when none is left.
bool WindowDisplay::MoveKeys(KeyBuffer& keys) {
  PcKey key;
  while (link_->keys.Front(key)) {
    bool fitted = key.extended ? PushExtendedKey(keys, key.code) : PushKeyCode(keys, key.code);
    if (!fitted) {
      return false;
    }
    link_->keys.PopFront();
  }
  return true;
}

}  // namespace

std::unique_ptr<DisplayDevice> OpenWindowDisplay(const DisplaySettings& settings, std::string& why) {
  if (windowOpen.exchange(true)) {
    why = "cannot open the window: one is open already";
    return nullptr;
  }
  auto display = std::make_unique<WindowDisplay>(settings);
  if (!display->Open(why)) {
    return nullptr;  // its destructor lets the next one open
  }
  return display;
}
