#pragma once
#include <SDL_syswm.h>

// SDL's window's X display and window, in `info`; false for a window on
// another video driver. (Xlib's names come with SDL_syswm.h: only for the
// files that use Xlib.)
inline bool SdlXWindowInfo(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}
