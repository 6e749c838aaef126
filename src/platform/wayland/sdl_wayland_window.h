#pragma once
#include <SDL_video.h>

struct wl_display;
struct wl_surface;

// The window's Wayland connection and surface, as SDL has them; false on
// another video driver. (Apart from the drawing, as SDL_syswm.h brings
// Xlib's names with it.)
bool SdlWaylandParts(SDL_Window* window, wl_display*& display, wl_surface*& surface);

// The window's Wayland connection, or null on another video driver.
wl_display* WaylandDisplayOf(SDL_Window* window);
