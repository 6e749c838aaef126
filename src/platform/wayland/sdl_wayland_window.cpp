/*
 * Asks SDL for the native handles behind a window and hands them out only when the window runs on
 * Wayland.
 */
#include "platform/wayland/sdl_wayland_window.h"

#include <SDL_syswm.h>

bool SdlWaylandParts(SDL_Window* window, wl_display*& display, wl_surface*& surface) {
  SDL_SysWMinfo info;
  // SDL reads the version to know which layout of the struct to fill, so it must be set before the
  // call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return false;
  }
  display = info.info.wl.display;
  surface = info.info.wl.surface;
  return display != nullptr && surface != nullptr;
}

wl_display* WaylandDisplayOf(SDL_Window* window) {
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;
  return SdlWaylandParts(window, display, surface) ? display : nullptr;
}
