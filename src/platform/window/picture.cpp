/*
 * Places the picture in a window, picks a new window's scale, and turns colour indices into opaque
 * pixels through a table built once.
 */
#include "platform/window/picture.h"

#include <algorithm>
#include <array>

#include "platform/png_file.h"

PictureRect PlacePicture(int areaWidth, int areaHeight) {
  int scale = std::min(areaWidth / kScreenWidth, areaHeight / kScreenHeight);
  int width = scale * kScreenWidth;
  int height = scale * kScreenHeight;
  if (scale == 0) {
    // Whichever side is the tighter fit sets the size.
    if (areaWidth * kScreenHeight <= areaHeight * kScreenWidth) {
      // An area of 320 x 400 gives a 320 x 240 picture, 80 rows down.
      width = areaWidth;
      height = areaWidth * kScreenHeight / kScreenWidth;
    } else {
      height = areaHeight;
      width = areaHeight * kScreenWidth / kScreenHeight;
    }
  }
  // An area of 1500 x 1000 gets scale 2: 1280 x 960 at (110, 20).
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

int OpeningScale(int desktopWidth, int desktopHeight) {
  // A tenth of the desktop is left for the frame and the panels.
  int scale = std::min(desktopWidth * 9 / 10 / kScreenWidth, desktopHeight * 9 / 10 / kScreenHeight);
  return std::max(scale, 1);
}

namespace {

std::array<uint32_t, 16> OpaquePalette() {
  std::array<uint32_t, 16> argb{};
  for (size_t i = 0; i < argb.size(); ++i) {
    argb[i] = 0xFF000000u | kPaletteRgb[i];
  }
  return argb;
}

const std::array<uint32_t, 16> kArgb = OpaquePalette();

}  // namespace

void ExpandPicture(const uint8_t (&indices)[kScreenHeight][kScreenWidth], void* pixels, int pitch) {
  auto* row = static_cast<uint8_t*>(pixels);
  // `pitch` counts bytes and may exceed the row's pixels, so the step is made on a byte pointer.
  for (int y = 0; y < kScreenHeight; ++y, row += pitch) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < kScreenWidth; ++x) {
      // The mask keeps any index inside the 16-entry table.
      out[x] = kArgb[indices[y][x] & 0x0F];
    }
  }
}
