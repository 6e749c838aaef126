// Which backend draws the window in the Linux build: a window handed over
// (--window-id, xscreensaver's) or the root window with plain Xlib, else a
// window of the program's own through SDL, with X's watch over the
// connection under it (platform/x11/x_connection.h) and Wayland's
// (platform/wayland/), each of which does nothing where SDL runs on
// another video driver. The one place that puts a backend together with
// the windowing system under it, so that no backend folder includes
// another's.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/sdl/sdl_window.h"
#include "platform/sdl/sdl_window_system.h"
#include "platform/wayland/sdl_wayland_window.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_surface.h"
#include "platform/wayland/xkb_call_guards.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"
#include "platform/x11/given_window_backend.h"
#include "platform/x11/window_icon.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_key_gate.h"
#include "platform/x11/x_monitors.h"

namespace {

// SDL's window drawn without OpenGL on Wayland, where SDL 2 has no window
// surface of its own (only one on a texture of an OpenGL renderer): the
// picture goes into wl_shm buffers on SDL's own wl_surface, of the size
// SDL gives the window in the output's pixels.
class WaylandWindowSurface final : public SoftwareSurface {
 public:
  explicit WaylandWindowSurface(WindowScale scale) : surface_(scale) {}
  bool Start(SDL_Window* window) override {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    std::string why = "the window is not on Wayland";
    if (!SdlWaylandParts(window, display, surface) || !surface_.Start(display, surface, why)) {
      SDL_SetError("%s", why.c_str());
      return false;
    }
    return true;
  }
  void Take(const PictureIndices& picture) override { surface_.Take(picture); }
  // A full-screen window on Wayland is on one output: the monitors are
  // the window's own.
  void Draw(SDL_Window* window, bool whole, const MonitorAreas&) override {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    surface_.Draw(width, height, whole);
  }

 private:
  WaylandSurface surface_;
};

// X's watch, and Wayland's: the window is on one of them, or on neither.
class DesktopSdlWindowSystem final : public SdlWindowSystem {
 public:
  explicit DesktopSdlWindowSystem(WindowLink& link) : link_(link) {}
  void Watch() override {
    WatchXConnection();
    GuardKeymapCalls();
    windowThread_ = std::this_thread::get_id();
  }
  void GuardOpening(SDL_Window* window) override { GuardWindowOpening(window); }
  void EndOpeningGuard() override { EndWindowOpeningGuard(); }
  // A loss of X from here on is told to the loop from where it met the
  // window's thread, which stays there.
  void Opened(SDL_Window* window) override {
    XConnectionOpened(
        window,
        [](void* link) { TellWindowLostParked(*static_cast<WindowLink*>(link), kXConnectionLostReason); },
        &link_);
    wayland_ = WaylandDisplayOf(window);
  }
  bool RendersDirectly(SDL_Window* window) override {
    return XServerRendersDirectly(window) && WaylandTakesGpuBuffers(WaylandDisplayOf(window));
  }
  std::unique_ptr<SoftwareSurface> OwnSurface(SDL_Window* window, WindowScale scale) override {
    if (WaylandDisplayOf(window) == nullptr) {
      return nullptr;
    }
    return std::make_unique<WaylandWindowSurface>(scale);
  }
  bool Monitors(SDL_Window* window, PicturePlace& screen, MonitorAreas& monitors) override {
    return XMonitorsOf(window, screen, monitors);
  }
  void SetIcon(SDL_Window* window) override { SetXWindowIcon(window, WindowIconProperty()); }
  bool FullScreenGiven(SDL_Window* window) override { return WindowManagerPresent(window); }
  void KeyPressTaken() override { NoteKeyPressTaken(); }
  void EventsDrained() override { NoteEventsDrained(); }
  bool ConnectionLost() const override { return XConnectionLost() || WaylandLost(); }
  bool WindowFailed() const override { return XWindowFailed(); }
  const char* LostReason() const override {
    if (WaylandLost()) {
      return kWaylandConnectionLostReason;
    }
    return XConnectionLost() ? kXConnectionLostReason : XWindowFailureReason();
  }
  void Closing() override { wayland_ = nullptr; }  // SDL is about to let it go
  void Closed() override { StopWatchingXConnection(); }
  void ReleaseAfterLoss() override { ReleaseLostXConnection(); }
  std::string Peer() const override { return XServerName(); }

 private:
  // Only the window's thread looks at the connection, which SDL frees as
  // it closes; any other thread sees the loss once that thread has.
  bool WaylandLost() const {
    if (!waylandLost_.load(std::memory_order_acquire) && std::this_thread::get_id() == windowThread_ &&
        WaylandConnectionLost(wayland_)) {
      waylandLost_.store(true, std::memory_order_release);
    }
    return waylandLost_.load(std::memory_order_acquire);
  }

  std::thread::id windowThread_;
  wl_display* wayland_ = nullptr;  // the window's connection, once open on Wayland
  mutable std::atomic<bool> waylandLost_ = false;
  WindowLink& link_;
};

}  // namespace

std::unique_ptr<WindowBackend> MakeWindowBackend(WindowLink& link, const DisplaySettings& settings) {
  if (settings.windowId != 0 || settings.rootWindow) {
    return std::make_unique<GivenWindowBackend>(link, settings);
  }
  return std::make_unique<SdlWindow>(link, settings, std::make_unique<DesktopSdlWindowSystem>(link));
}
