#pragma once
#include <SDL.h>

#include <vector>

#include "platform/display.h"
#include "platform/window_host/monitors.h"
#include "platform/window_host/window_picture.h"
#include "platform/window_host/window_picture_changes.h"

// Where the window is drawn without OpenGL: the program scales the
// picture itself into memory the display server reads.
class SoftwareSurface {
 public:
  virtual ~SoftwareSurface() = default;
  // The window's surface is of a kind this draws on; false with SDL's error.
  virtual bool Start(SDL_Window* window) = 0;
  // A new picture to show at the next Draw.
  virtual void Take(const PictureIndices& picture) = 0;
  // Shows what changed since the last Draw, or all of it when `whole`:
  // once on each of `monitors` (in the window's coordinates; none: the
  // whole window is one).
  virtual void Draw(SDL_Window* window, bool whole, const MonitorAreas& monitors) = 0;
};

// The window drawn without OpenGL on X: the program scales the picture itself
// into the window's own surface, which SDL hands to the X server through
// shared memory (MIT-SHM), and of a new picture only the changed parts
// of rows are scaled and the rows they span sent, in one request. Where
// OpenGL is rendered in software this takes a small part of the CPU that
// software OpenGL takes for the same picture.
class WindowSurface final : public SoftwareSurface {
 public:
  explicit WindowSurface(WindowScale scale) : scale_(scale) {}

  bool Start(SDL_Window* window) override;
  void Take(const PictureIndices& picture) override;
  void Draw(SDL_Window* window, bool whole, const MonitorAreas& monitors) override;

 private:
  void Place(const MonitorAreas& monitors);
  void DrawWhole(SDL_Window* window, SDL_Surface* surface);
  void DrawChanges(SDL_Window* window, SDL_Surface* surface);

  WindowScale scale_;
  std::vector<PictureScaler> scalers_;  // one a monitor
  MonitorAreas placedFor_;  // the monitors the scalers are placed for
  PictureChanges changes_;
  SDL_Surface* surface_ = nullptr;  // the surface the scaler was last drawn into
  int width_ = -1;
  int height_ = -1;
  int changedFirst_ = 0;  // screen rows changed since the last Draw
  int changedEnd_ = 0;
  bool lostChanges_ = false;  // a picture's changes were never drawn: draw all
};

// The renderer draws with OpenGL that Mesa renders in software (llvmpipe,
// softpipe, swrast), by the name the GL driver gives.
bool RendersInSoftware(SDL_Renderer* renderer);
