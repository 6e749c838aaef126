// The screen in a window of its own or one handed over, on any windowing
// system. The frame loop's side of it: once a refresh it copies the screen
// for the window's thread, which does the drawing, and it moves typed keys
// into the key buffer. A frame with nothing asked of it costs one atomic
// load.
#include <atomic>
#include <cstring>

#include "platform/display.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"
#include "platform/window_host/window_thread.h"

namespace {

// SDL has one video state per process: one window at a time.
std::atomic<bool> windowOpen = false;

class WindowDisplay final : public DisplayDevice {
 public:
  explicit WindowDisplay(const DisplaySettings& settings)
      : thread_(link_, MakeWindowBackend(*link_, settings)) {}
  ~WindowDisplay() override {
    if (last_ != nullptr) {
      thread_.HandOverLast(*last_);
    }
    windowOpen.store(false);
  }
  bool Open(std::string& why) { return thread_.Start(why); }
  void Update(const Screen& screen, KeyBuffer& keys, DeviceEvents& events) override;

 private:
  std::shared_ptr<WindowLink> link_ = std::make_shared<WindowLink>();
  WindowThread thread_;
  bool keysHeld_ = false;  // keys wait in the link for room in the buffer
  // The run's screen, which outlives the display: at the close, as the
  // run left it (a key's erase pass comes after the last Update).
  const Screen* last_ = nullptr;
};

void WindowDisplay::Update(const Screen& screen, KeyBuffer& keys, DeviceEvents& events) {
  last_ = &screen;
  uint32_t asks = link_->asks.load(std::memory_order_acquire);
  if ((asks != 0 || keysHeld_) && AnswerWindowAsks(*link_, asks, screen, keys, events, keysHeld_)) {
    thread_.PictureGiven();
  }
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
