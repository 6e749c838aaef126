#pragma once
#include <cstdint>

#include "platform/screen.h"

// Where the 640 x 480 picture goes in a window's drawing area of the given
// size: scaled by the largest whole factor that fits and centred, the rest
// black. A window too small for even one whole copy gets the picture
// shrunk to fit, the shape kept.
struct PictureRect {
  int x, y, width, height;
  bool operator==(const PictureRect&) const = default;
};
PictureRect PlacePicture(int areaWidth, int areaHeight);

// The whole factor a new window opens at on a desktop of the given usable
// size, leaving room for the window's frame; at least 1.
int OpeningScale(int desktopWidth, int desktopHeight);

// Expands colour indices into 0xAARRGGBB pixels, `pitch` bytes a row.
void ExpandPicture(const uint8_t (&indices)[kScreenHeight][kScreenWidth], void* pixels, int pitch);
