/*
 * Reads a terminal's picture from a capture as palette indices and finds the frame of a seeded run
 * that has the same ones. Reading also notes whether scaled pixels are solid and the surroundings
 * black, but the search compares indices alone, so callers check those two flags themselves. A
 * picture that is not 640 x 480 is compared with each screen after shrinking it to the same size.
 */
#include "support/terminal_picture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/palette.h"
#include "support/engine_fixture.h"

int PaletteIndex(uint32_t rgb) {
  for (int i = 0; i < 16; ++i) {
    bool near = true;
    for (int shift : {0, 8, 16}) {
      int a = static_cast<int>((rgb >> shift) & 0xFF);
      int b = static_cast<int>((kPaletteRgb[i] >> shift) & 0xFF);
      near = near && std::abs(a - b) <= 1;
    }
    if (near) {
      return i;
    }
  }
  return -1;
}

ShownPicture ReadPicture(const XSession::Picture& picture, const CellPicturePlace& place, int left,
                         int top) {
  ShownPicture shown;
  // A scale below 1 counts as 1, so a shrunk picture is read pixel by pixel and nothing is divided
  // by zero.
  int scale = std::max(place.scale, 1);
  shown.width = place.width / scale;
  shown.height = place.height / scale;
  // -2 means not read yet, apart from -1 for a colour outside the palette. A pixel the capture
  // does not reach keeps it and so matches no frame.
  shown.indices.assign(static_cast<size_t>(shown.width) * shown.height, -2);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      int px = x - left, py = y - top;
      bool inside = px >= 0 && py >= 0 && px < place.width && py < place.height;
      if (!inside) {
        shown.marginsBlack = shown.marginsBlack && picture.At(x, y) == 0;
        continue;
      }
      int& index = shown.indices[static_cast<size_t>(py / scale) * shown.width + px / scale];
      int here = PaletteIndex(picture.At(x, y));
      // At scale 2 four captured pixels share one index: the first finds -2 and sets it, and the
      // other three must agree with it.
      shown.solid = shown.solid && here >= 0 && (index == -2 || index == here);
      index = here;
    }
  }
  return shown;
}

namespace {

// The screen shrunk to width x height: screen pixel (x, y) falls in the
// drawn pixel whose block starts at or before it.
std::vector<int> Shrunk(const Screen& screen, int width, int height) {
  std::vector<int> drawn(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    // A rounded-up division less one. At height 240, y = 1 gives 959 / 480 - 1 = 0 and y = 2 gives
    // 1199 / 480 - 1 = 1; the last row gives height - 1, so the index stays in range.
    int blockY = ((y + 1) * height + kScreenHeight - 1) / kScreenHeight - 1;
    for (int x = 0; x < kScreenWidth; ++x) {
      int blockX = ((x + 1) * width + kScreenWidth - 1) / kScreenWidth - 1;
      int& at = drawn[static_cast<size_t>(blockY) * width + blockX];
      at = std::max(at, screen.pixels[y][x] & 0x0F);
    }
  }
  return drawn;
}

}  // namespace

int32_t MatchingFrame(const ShownPicture& shown, uint32_t seed, int32_t frames) {
  bool shrunk = shown.width != kScreenWidth || shown.height != kScreenHeight;
  Engine engine(seed);
  engine.s.platform.screen.trace = nullptr;
  for (int32_t frame = 1; frame <= frames; ++frame) {
    StepFrame(engine.s);
    const Screen& screen = engine.s.platform.screen;
    bool same = true;
    if (shrunk) {
      same = Shrunk(screen, shown.width, shown.height) == shown.indices;
    }
    // Skipped for a shrunk picture, whose answer is already in `same`; otherwise it stops at the
    // first pixel that differs.
    for (int y = 0; y < kScreenHeight && same && !shrunk; ++y) {
      for (int x = 0; x < kScreenWidth && same; ++x) {
        same = shown.indices[static_cast<size_t>(y) * kScreenWidth + x] == screen.pixels[y][x];
      }
    }
    if (same) {
      return frame;
    }
  }
  return 0;
}
