// The skeleton of a window backend: copy it to src/platform/NAME/
// NAME_window.{h,cpp}, rename SkeletonWindow, and fill in each function as
// its comment says. The tests compile this file against the host's
// interface (tests/CMakeLists.txt), so it stays true to it.
//
// The host (platform/window_host/) owns the window's thread, its bounds
// and the link; a backend only makes its window, shows the pictures the
// frame loop leaves in the link, hands typed keys over and says when the
// window is gone. Open, Run and Close (or ReleaseAfterLoss) are called on
// the window's thread, in that order; Wake and ConnectionLost may be
// called on the frame loop's thread at any time. Nothing here may call
// into the engine, and nothing may wait on the frame loop.
#include <atomic>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/pc_keys.h"
#include "platform/window_host/monitors.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"
#include "platform/window_host/window_picture.h"
#include "platform/window_host/window_picture_changes.h"

namespace {

class SkeletonWindow final : public WindowBackend {
 public:
  SkeletonWindow(WindowLink& link, const DisplaySettings& settings) : link_(link), settings_(settings) {}

  // Connects to the windowing system and makes the window: a window of
  // its own (640 x 480 times OpeningScale of the desktop, centred; full
  // screen on the window's monitor for settings_.fullscreen; over every
  // monitor for settings_.screensaver, the pointer hidden) or the one
  // settings_.windowId names. Shows it black. Returns false with `why`
  // set to one line, "cannot open the window: ...". It may block in the
  // system's library: after kOpeningLimit (10 s), or at once at a stop
  // signal, the host gives up and leaves the thread to it.
  bool Open(std::string& why) override {
    why = "cannot open the window: the skeleton has no windowing system";
    return false;
  }

  // Until link.stop is set (seen within a refresh: about 16 ms) or the
  // window is lost:
  // - takes the system's events as they come, never sleeping past the
  //   next refresh: a typed key as a PcKey into link.keys, then
  //   link.asks |= kKeys; a close asked by the user (or, for a
  //   screensaver, any key, click or real move of the pointer, the key
  //   unread) as link.asks |= kClose; Alt+Enter toggles full screen;
  // - about 60 times a second, when link.pictureReady: keeps
  //   link.picture (PictureChanges tells the changed pieces), clears
  //   pictureReady, sets link.asks |= kWantPicture, and shows it once on
  //   each monitor the window covers (PlaceOnMonitors, PictureScaler),
  //   black around, without tearing. Drawing may take milliseconds; the
  //   frame loop never waits for it.
  void Run(WindowLink& link) override {
    while (!link.stop.load(std::memory_order_acquire) && !Lost()) {
      // Wait for an event or the next refresh here.
    }
  }

  // The host has set link.stop: a Run asleep in the system's own wait
  // (a message loop) is woken now. Any thread; must not block.
  void Wake() override {}

  // Gives the window and the connection back, as they were found, within
  // a refresh or so (the host waits kClosingLimit, 1 s, then detaches the
  // thread). Also after a failed Open. Never after a loss.
  void Close() override {}

  // The window or its connection went away (the system killed, the
  // window destroyed by another program): Run returns, the run ends with
  // LostReason as its line ("the window is gone: ...") and status 1.
  bool Lost() const override { return lost_.load(std::memory_order_acquire); }
  const char* LostReason() const override { return "the window is gone: the skeleton lost it"; }

  // The connection itself is gone. Any thread: an atomic.
  bool ConnectionLost() const override { return lost_.load(std::memory_order_acquire); }

  // After a loss, instead of Close: lets go of what the system's library
  // holds on the dead connection (a lock), so that the process can exit.
  void ReleaseAfterLoss() override {}

  // Who did not answer within kOpeningLimit, for the message.
  std::string Peer() const override { return "the skeleton's windowing system"; }

  // A window made by the backend goes with the close; one handed over
  // that stays after the run says true here, and Run then shows the last
  // screen (link.pictureReady after link.stop) before it returns.
  bool WindowStays() const override { return false; }

 private:
  WindowLink& link_;
  DisplaySettings settings_;
  std::atomic<bool> lost_ = false;
};

}  // namespace

// The build's one choice of backend (platform/window_backend_choice.cpp
// on Linux): made on the frame loop's thread, opening nothing yet.
std::unique_ptr<WindowBackend> MakeSkeletonWindowBackend(WindowLink& link, const DisplaySettings& settings) {
  return std::make_unique<SkeletonWindow>(link, settings);
}
