#pragma once
#include <SDL.h>

#include "platform/display.h"
#include "platform/wayland/wayland_surface.h"
#include "platform/window/sdl_window_surface.h"

// The window drawn without OpenGL on Wayland, where SDL 2 has no window
// surface of its own (only one on a texture of an OpenGL renderer): the
// picture goes into wl_shm buffers on SDL's own wl_surface, of the size
// SDL gives the window in the output's pixels.
class SdlWaylandSurface final : public SoftwareSurface {
 public:
  explicit SdlWaylandSurface(WindowScale scale) : surface_(scale) {}

  bool Start(SDL_Window* window) override;
  void Take(const PictureIndices& picture) override { surface_.Take(picture); }
  void Draw(SDL_Window* window, bool whole) override;

 private:
  WaylandSurface surface_;
};
