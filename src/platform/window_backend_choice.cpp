// Which backend draws the window in the Linux build: a window handed over
// (--window-id, xscreensaver's) or the root window with plain Xlib, else a
// window of the program's own through SDL, with X's watch over the
// connection under it (platform/x11/x_connection.h), which does nothing
// where SDL runs on another video driver. The one place that puts a
// backend together with the windowing system under it, so that no backend
// folder includes another's.
#include <memory>

#include "platform/sdl/sdl_window.h"
#include "platform/sdl/sdl_window_system.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"
#include "platform/x11/given_window_backend.h"
#include "platform/x11/window_icon.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_monitors.h"

namespace {

class XSdlWindowSystem final : public SdlWindowSystem {
 public:
  explicit XSdlWindowSystem(WindowLink& link) : link_(link) {}
  void Watch() override { WatchXConnection(); }
  void GuardOpening(SDL_Window* window) override { GuardWindowOpening(window); }
  void EndOpeningGuard() override { EndWindowOpeningGuard(); }
  // A loss from here on is told to the loop from where it met the window's
  // thread, which stays there.
  void Opened(SDL_Window* window) override {
    XConnectionOpened(
        window,
        [](void* link) { TellWindowLostParked(*static_cast<WindowLink*>(link), kXConnectionLostReason); },
        &link_);
  }
  bool RendersDirectly(SDL_Window* window) override { return XServerRendersDirectly(window); }
  bool Monitors(SDL_Window* window, PictureRect& screen, MonitorAreas& monitors) override {
    return XMonitorsOf(window, screen, monitors);
  }
  void SetIcon(SDL_Window* window) override { SetXWindowIcon(window, WindowIconProperty()); }
  bool FullScreenGiven(SDL_Window* window) override { return WindowManagerPresent(window); }
  void KeyPressTaken() override { NoteKeyPressTaken(); }
  void EventsDrained() override { NoteEventsDrained(); }
  bool ConnectionLost() const override { return XConnectionLost(); }
  bool WindowFailed() const override { return XWindowFailed(); }
  const char* LostReason() const override {
    return XConnectionLost() ? kXConnectionLostReason : XWindowFailureReason();
  }
  void Closing() override { NoteWindowClosing(); }
  void Closed() override { StopWatchingXConnection(); }
  void ReleaseAfterLoss() override { ReleaseLostXConnection(); }
  std::string Peer() const override { return XServerName(); }

 private:
  WindowLink& link_;
};

}  // namespace

std::unique_ptr<WindowBackend> MakeWindowBackend(WindowLink& link, const DisplaySettings& settings) {
  if (settings.windowId != 0 || settings.rootWindow) {
    return std::make_unique<GivenWindowBackend>(link, settings);
  }
  return std::make_unique<SdlWindow>(link, settings, std::make_unique<XSdlWindowSystem>(link));
}
