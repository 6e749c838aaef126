#pragma once
#include <SDL_video.h>

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/sdl/sdl_window_surface.h"
#include "platform/window_host/monitors.h"

// What an SDL window needs of the windowing system under SDL, beyond what
// SDL itself does: on X (platform/x11/) catching the connection's loss,
// the flood gate for keys, the icon and the window manager's presence.
// The defaults are those of a system that needs nothing more (Wayland,
// SDL's other video drivers). Every call but ConnectionLost, which any
// thread may make, is made on the window's thread.
class SdlWindowSystem {
 public:
  virtual ~SdlWindowSystem() = default;

  // Before SDL starts its video.
  virtual void Watch() {}
  // Between the window's making and the end of its opening.
  virtual void GuardOpening(SDL_Window*) {}
  virtual void EndOpeningGuard() {}
  // The window is open and shown.
  virtual void Opened(SDL_Window*) {}

  // OpenGL can be rendered by a GPU for this window.
  virtual bool RendersDirectly(SDL_Window*) { return true; }
  // Where SDL has no window surface without OpenGL (Wayland), one of the
  // system's own to draw on in software; null where SDL's serves.
  virtual std::unique_ptr<SoftwareSurface> OwnSurface(SDL_Window*, WindowScale) { return nullptr; }
  // The screen the window is on (the area all monitors are in) and its
  // monitors, in the screen's coordinates, as the windowing system tells
  // them; false where SDL's displays are to be taken instead.
  virtual bool Monitors(SDL_Window*, PicturePlace&, MonitorAreas&) { return false; }
  // Sets the window's icon, on the window as it is now.
  virtual void SetIcon(SDL_Window*) {}
  // Something is there to make the window full screen when SDL asks.
  virtual bool FullScreenGiven(SDL_Window*) { return true; }

  // SDL gave a key press to the window's thread; SDL's queue is empty.
  virtual void KeyPressTaken() {}
  virtual void EventsDrained() {}

  // The connection is lost, or the window failed: nothing more may go
  // to SDL for it.
  virtual bool ConnectionLost() const { return false; }
  virtual bool WindowFailed() const { return false; }
  virtual const char* LostReason() const { return ""; }

  // The window is about to close; SDL has stopped.
  virtual void Closing() {}
  virtual void Closed() {}
  // After a loss, as WindowBackend::ReleaseAfterLoss.
  virtual void ReleaseAfterLoss() {}
  // Who did not answer, as WindowBackend::Peer.
  virtual std::string Peer() const { return "the windowing system"; }
};
