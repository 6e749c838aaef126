#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/screen.h"
#include "platform/window_host/monitors.h"
#include "platform/window_host/window_picture.h"
#include "platform/window_host/window_picture_changes.h"

// Draws the 640 x 480 screen into a window's area with GDI, once on each
// monitor the window covers (PlaceOnMonitors, as the X window places it):
// the rest black. The picture is kept scaled in a bitmap of its drawn size
// (a DIB section: the scaler's 0xAARRGGBB words are a 32-bit DIB's blue,
// green, red and unused bytes), one for the monitors whose pictures have
// one size. A new picture scales again only the pieces of rows that differ
// from the last one (PictureChanges' finer pieces: GDI's copy costs by the
// pixel), and only those are copied to the window: nothing at all when
// nothing changed. Grown, each screen pixel is
// a solid block; shrunk (a preview), every drawn pixel shows the highest
// colour of its block of screen pixels, so that no lit pixel vanishes.
class Win32Picture {
 public:
  explicit Win32Picture(WindowScale scale) : scale_(scale) {}
  ~Win32Picture();
  Win32Picture(const Win32Picture&) = delete;
  Win32Picture& operator=(const Win32Picture&) = delete;

  // Takes the frame loop's newest picture, for a window's area of `width`
  // x `height` over `monitors` (none: the whole area is one); true when
  // there is something to draw (Send): the picture or the area changed.
  bool Take(const PictureIndices& picture, int width, int height, const MonitorAreas& monitors);

  // Draws what changed since the last Send into the area `dc` draws on,
  // of the size and monitors the last Take was given.
  void Send(HDC dc, int width, int height, const MonitorAreas& monitors);

  // All of it again, margins too: the window was uncovered or resized.
  void Repaint(HDC dc, int width, int height, const MonitorAreas& monitors);

 private:
  // The picture scaled to one size, in a bitmap of that size.
  struct Copy {
    PictureScaler scaler;  // placed at the bitmap's corner
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;  // the memory DC's own bitmap, for its release
    uint32_t* pixels = nullptr;
  };
  // Where a copy goes in the window.
  struct Shown {
    PicturePlace place;
    size_t copy;
  };

  // Makes the copies for the pictures' places in this area, the last
  // picture drawn into them; false when they are made already.
  bool Fit(HDC dc, int width, int height, const MonitorAreas& monitors);
  bool MakeCopy(HDC dc, Copy& copy, int width, int height);
  void Release();
  void SendChanges(HDC dc, const Shown& shown) const;

  WindowScale scale_;
  PictureChanges changes_;
  int first_ = 0;  // the screen rows that changed since the last Send
  int end_ = 0;
  bool unsent_ = false;  // a picture's changes were never sent
  // What the copies are made for.
  int width_ = -1;
  int height_ = -1;
  MonitorAreas monitors_;
  std::vector<Copy> copies_;
  std::vector<Shown> shown_;
};
