#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/screen.h"
#include "platform/window_host/monitors.h"
#include "platform/window_host/window_picture.h"

// Draws the 640 x 480 screen into a window's area with GDI, at each of
// `places` (PlaceOnMonitors: once a monitor, as the X window places it):
// the rest black. Grown, StretchDIBits
// copies the 8-bit screen with its 16-colour palette, each screen pixel a
// solid block. Shrunk (a preview), every drawn pixel shows the highest
// colour of its block of screen pixels (PictureScaler), so no lit pixel
// vanishes; that picture is made once a frame, then copied whole.
class Win32Picture {
 public:
  Win32Picture();

  void Draw(HDC dc, int areaWidth, int areaHeight, const std::vector<PictureRect>& places,
            const uint8_t (&indices)[kScreenHeight][kScreenWidth]);

 private:
  struct PaletteInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
  };
  void DrawOne(HDC dc, const PictureRect& place, const uint8_t (&indices)[kScreenHeight][kScreenWidth]);

  PaletteInfo palette_{};
  BITMAPINFO shrunkInfo_{};
  PictureRect placed_{0, 0, 0, 0};  // the place the scaler is made for
  PictureScaler scaler_;
  std::vector<uint32_t> shrunk_;
};
