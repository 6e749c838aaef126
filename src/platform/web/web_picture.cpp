// The canvas's picture, kept in one place in wasm memory for the whole
// page; see web_picture.h.
#include "platform/web/web_picture.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/palette.h"
#include "platform/shrunk_picture.h"

namespace {

// ImageData wants the bytes R, G, B, A; wasm is little-endian.
constexpr uint32_t Rgba(uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}

constexpr std::array<uint32_t, 16> RgbaPalette() {
  std::array<uint32_t, 16> rgba{};
  for (size_t i = 0; i < rgba.size(); ++i) {
    rgba[i] = Rgba(kPaletteRgb[i]);
  }
  return rgba;
}
constexpr std::array<uint32_t, 16> kRgba = RgbaPalette();

// The canvas's pixels, row after row at the drawn width.
uint32_t picture[kScreenHeight * kScreenWidth];

// The drawn size and, shrunk, the screen pixels each drawn pixel stands
// for; worked out when the size changes, never in a frame.
struct Shrinking {
  int width = kScreenWidth;
  int height = kScreenHeight;
  std::vector<PixelSpan> columns;
  std::vector<PixelSpan> rows;
  bool shrunk() const { return width < kScreenWidth; }
};
Shrinking shrinking;

// One ImageData over the picture in wasm memory, made again only when the
// size changes: memory never grows, so the view stays valid and no frame
// copies or allocates. The canvas's buffer takes the same size.
EM_JS(void, JsShowPicture, (const uint32_t* pixels, int width, int height), {
  const canvas = Module['canvas'];
  if (!Module.picture || Module.picture.width !== width || Module.picture.height !== height) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    Module.picture = new ImageData(bytes, width, height);
  }
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    Module.pictureContext = null;
  }
  Module.pictureContext = Module.pictureContext || canvas.getContext('2d');
  Module.pictureContext.putImageData(Module.picture, 0, 0);
});

}  // namespace

void SetWebPictureSize(int width, int height) {
  width = std::clamp(width, 1, kScreenWidth);
  height = std::clamp(height, 1, kScreenHeight);
  if (width == kScreenWidth || height == kScreenHeight) {
    width = kScreenWidth;
    height = kScreenHeight;
  }
  shrinking.width = width;
  shrinking.height = height;
  shrinking.columns = PixelSpans(kScreenWidth, width);
  shrinking.rows = PixelSpans(kScreenHeight, height);
}

void ShowWebPicture(const Screen& screen) {
  if (!shrinking.shrunk()) {
    const uint8_t* indices = &screen.pixels[0][0];
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
      picture[i] = kRgba[indices[i] & 0x0F];
    }
  } else {
    uint32_t* out = picture;
    for (const PixelSpan& rows : shrinking.rows) {
      for (const PixelSpan& columns : shrinking.columns) {
        *out++ = kRgba[HighestIndex(screen.pixels, rows, columns)];
      }
    }
  }
  JsShowPicture(picture, shrinking.width, shrinking.height);
}
