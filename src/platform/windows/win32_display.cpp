// The screen in a native Win32 window. The frame loop's side of it: once
// a refresh it copies the screen for the window's thread, which does the
// drawing (GDI can take milliseconds, and moving or resizing a window
// holds its thread in a loop of Windows' own), and it moves typed keys
// into the key buffer. A frame with nothing asked of it costs one atomic
// load; the loop never waits for the window.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/display.h"
#include "platform/window/window_link.h"
#include "platform/windows/win32_window.h"

namespace {

using Status = WindowLink::Status;

void Report(WindowLink& link, Status status) {
  link.status.store(status, std::memory_order_release);
  link.status.notify_all();
}

// The window's thread: the window lives and dies on it, as Win32 wants.
void WindowMain(std::shared_ptr<WindowLink> shared, DisplaySettings settings, HWND* handle) {
  WindowLink& link = *shared;
  Win32Window window(link, settings);
  std::string why;
  if (!window.Open(why)) {
    link.why = why;
    Report(link, Status::kFailed);
    return;
  }
  *handle = window.Handle();
  Report(link, Status::kOpen);
  window.Run();
  Report(link, Status::kFinished);
}

class Win32WindowDisplay final : public DisplayDevice {
 public:
  explicit Win32WindowDisplay(const DisplaySettings& settings) : settings_(settings) {}
  ~Win32WindowDisplay() override;
  const char* Name() const override { return "window"; }
  bool Open(std::string& why);
  void Update(const Screen& screen, KeyBuffer& keys, DeviceEvents& events) override;

 private:
  DisplaySettings settings_;
  std::shared_ptr<WindowLink> link_ = std::make_shared<WindowLink>();
  std::thread thread_;
  HWND window_ = nullptr;  // set by the window's thread before it reports
  bool keysHeld_ = false;  // keys wait in the link for room in the buffer
};

bool Win32WindowDisplay::Open(std::string& why) {
  thread_ = std::thread(WindowMain, link_, settings_, &window_);
  link_->status.wait(Status::kOpening, std::memory_order_acquire);
  if (link_->status.load(std::memory_order_acquire) == Status::kFailed) {
    thread_.join();
    why = link_->why;
    return false;
  }
  return true;
}

Win32WindowDisplay::~Win32WindowDisplay() {
  if (!thread_.joinable()) {
    return;
  }
  // To the window, not the thread: a window's messages also reach it while
  // Windows holds the thread in its loop for a move or a resize. A window
  // already gone (its preview host took it) has ended its thread itself.
  PostMessageW(window_, Win32Window::kStop, 0, 0);
  thread_.join();
}

void Win32WindowDisplay::Update(const Screen& screen, KeyBuffer& keys, DeviceEvents& events) {
  uint32_t asks = link_->asks.load(std::memory_order_acquire);
  if (asks != 0 || keysHeld_) {
    AnswerWindowAsks(*link_, asks, screen, keys, events, keysHeld_);
  }
}

}  // namespace

std::unique_ptr<DisplayDevice> OpenWindowDisplay(const DisplaySettings& settings, std::string& why) {
  // Windows stretches no window of ours at any scaling: the programs'
  // manifest says they know each monitor's (data/windows/particles.manifest.in).
  auto display = std::make_unique<Win32WindowDisplay>(settings);
  if (!display->Open(why)) {
    return nullptr;
  }
  return display;
}
