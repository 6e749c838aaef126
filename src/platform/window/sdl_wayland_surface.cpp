/*
 * Draws on the wl_surface SDL already made for its window, and reports a failed start through
 * SDL's own error text.
 */
#include "platform/window/sdl_wayland_surface.h"

#include <string>

#include "platform/window/sdl_wayland_window.h"

bool SdlWaylandSurface::Start(SDL_Window* window) {
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;
  if (!SdlWaylandParts(window, display, surface)) {
    SDL_SetError("the window is not on Wayland");
    return false;
  }
  std::string why;
  if (!surface_.Start(display, surface, why)) {
    SDL_SetError("%s", why.c_str());
    return false;
  }
  return true;
}

void SdlWaylandSurface::Draw(SDL_Window* window, bool whole) {
  int width = 0;
  int height = 0;
  // Asked on every draw, so a resize needs no call of its own.
  SDL_GetWindowSizeInPixels(window, &width, &height);
  surface_.Draw(width, height, whole);
}
