#pragma once
#include <SDL_video.h>

#include "platform/sdl/sdl_window_system.h"
#include "platform/window_host/monitors.h"

// The monitors of the screen an SDL window is on, as the windowing system
// under SDL tells them (X: Xinerama or RandR, which SDL's displays do not
// always follow), else as SDL's displays: the screen a screensaver covers
// whole, and the monitor a full-screen window fills.
class SdlMonitors {
 public:
  explicit SdlMonitors(SdlWindowSystem& system) : system_(system) {}

  // Asks again, as the monitors may have changed.
  void Find(SDL_Window* window);

  // The screen: the area every monitor is in, in the screen's coordinates.
  const PicturePlace& Screen() const { return screen_; }
  // The monitors, as SaneMonitors keeps them, in the screen's coordinates.
  size_t Count() const { return monitors_.size(); }
  // The monitor that holds the window's centre, or the nearest.
  PicturePlace Holding(SDL_Window* window) const;
  // The monitors in the coordinates of a window at `area`.
  MonitorAreas Within(const PicturePlace& area) const;

 private:
  SdlWindowSystem& system_;
  PicturePlace screen_{0, 0, 0, 0};
  MonitorAreas monitors_;  // in the screen's coordinates
};
