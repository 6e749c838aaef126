#include "platform/sdl/sdl_window.h"

// Full screen and the monitors: a window manager's full screen, or the
// window covering its monitor (or, as a screensaver, every monitor) itself.

void SdlWindow::ToggleFullScreen() { SetFullScreen(!fullScreen_); }

// Full screen, the pointer would only be in the way of the picture.
// Leaving it, a maximised window comes back maximised (SDL forgets it,
// as the window manager takes the state away while the window covers the
// screen), and the pointer stays where it is: SDL puts it back at its old
// place in the window, which has moved meanwhile.
void SdlWindow::SetFullScreen(bool full) {
  int pointerX = 0;
  int pointerY = 0;
  SDL_GetGlobalMouseState(&pointerX, &pointerY);
  // A screensaver covers every monitor: one window over the whole screen,
  // which a window manager's full screen (one monitor) does not give.
  spanning_ = full && settings_.screensaver && monitors_.Count() > 1;
  if (spanning_) {
    Cover(true, monitors_.Screen());
  } else if (system_->FullScreenGiven(window_)) {
    if (full) {
      maximizedBefore_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    }
    SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!full && maximizedBefore_) {
      SDL_MaximizeWindow(window_);
    }
    SDL_WarpMouseGlobal(pointerX, pointerY);
  } else {
    Cover(full, monitors_.Holding(window_));
  }
  fullScreen_ = full;
  SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
  needsDrawing_ = true;
}

// Full screen is a window manager's to give. On an X server with none (a
// kiosk, a bare X session) nothing would answer the request, so the
// window itself covers its monitor (or, as a screensaver, the whole
// screen), without a border, and goes back to where it was.
void SdlWindow::Cover(bool cover, const PicturePlace& screen) {
  if (cover) {
    if (!covering_) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    covering_ = true;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.width, screen.height);
    SDL_RaiseWindow(window_);
  } else {
    covering_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
  }
}


// The window's monitors, in its own coordinates: every monitor of the
// screen for a screensaver that spans them, else the whole window as one.
MonitorAreas SdlWindow::WindowMonitors() const {
  if (!spanning_) {
    return {};
  }
  PicturePlace area{0, 0, 0, 0};
  SDL_GetWindowPosition(window_, &area.x, &area.y);
  SDL_GetWindowSize(window_, &area.width, &area.height);
  return monitors_.Within(area);
}


// A monitor added, removed or resized: a screensaver covers the screen as
// it is now.
void SdlWindow::FollowMonitors() {
  monitors_.Find(window_);
  if (fullScreen_ && settings_.screensaver) {
    SetFullScreen(true);
  }
  needsDrawing_ = true;
}
