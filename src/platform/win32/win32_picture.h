#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/display.h"
#include "platform/screen.h"
#include "platform/window_host/window_picture.h"
#include "platform/window_host/window_picture_changes.h"

// Draws the 640 x 480 screen into a window's area with GDI, placed as the
// X window places it (PlacePicture): the rest black. The picture is kept
// scaled in a bitmap of its drawn size (a DIB section: the scaler's
// 0xAARRGGBB words are a 32-bit DIB's blue, green, red and unused bytes).
// A new picture scales again only the pieces of rows that differ from the
// last one (PictureChanges), and only those are copied to the window:
// nothing at all when nothing changed. Grown, each screen pixel is a
// solid block; shrunk (a preview), every drawn pixel shows the highest
// colour of its block of screen pixels, so that no lit pixel vanishes.
class Win32Picture {
 public:
  explicit Win32Picture(WindowScale scale) : scale_(scale) {}
  ~Win32Picture();
  Win32Picture(const Win32Picture&) = delete;
  Win32Picture& operator=(const Win32Picture&) = delete;

  // Takes the frame loop's newest picture, for a window's area of `width`
  // x `height`; true when there is something to draw (Send): the picture
  // or the area changed.
  bool Take(const PictureIndices& picture, int width, int height);

  // Draws what changed since the last Send into the area `dc` draws on.
  void Send(HDC dc);

  // All of it again, margins too: the window was uncovered or resized.
  void Repaint(HDC dc, int width, int height);

 private:
  // Makes the bitmap for the picture's place in an area of this size, the
  // last picture drawn into it; false when it is made already.
  bool Fit(HDC dc, int width, int height);
  void Release();
  void SendChanges(HDC dc) const;

  WindowScale scale_;
  PictureChanges changes_;
  int first_ = 0;  // the screen rows that changed since the last Send
  int end_ = 0;
  bool unsent_ = false;  // a picture's changes were never sent
  PictureScaler scaler_;
  int width_ = 0;  // the area the bitmap is made for
  int height_ = 0;
  int wantedWidth_ = 0;  // the area of the last Take
  int wantedHeight_ = 0;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;  // the memory DC's own bitmap, for its release
  uint32_t* pixels_ = nullptr;
};
