/*
 * Finds where the picture goes in an area and turns palette indices into ARGB pixels there. Both
 * PlacePicture overloads give a centred rectangle. PictureScaler::Resize turns such a rectangle
 * into row and column spans, which Draw then reads, so Resize must run again whenever the
 * rectangle changes. ExpandPicture needs none of this and writes the picture at its own size.
 */
#include "platform/window/window_picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/palette.h"

PictureRect PlacePicture(int areaWidth, int areaHeight) {
  // Integer division gives the largest whole scale that fits both ways; 0 means even 1x does not
  // fit.
  int scale = std::min(areaWidth / kScreenWidth, areaHeight / kScreenHeight);
  int width = scale * kScreenWidth;
  int height = scale * kScreenHeight;
  if (scale == 0) {
    // Whichever side is the tighter fit sets the size.
    if (areaWidth * kScreenHeight <= areaHeight * kScreenWidth) {
      width = areaWidth;
      height = areaWidth * kScreenHeight / kScreenWidth;
    } else {
      height = areaHeight;
      width = areaHeight * kScreenWidth / kScreenHeight;
    }
  }
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

PictureRect PlacePicture(int areaWidth, int areaHeight, WindowScale scale) {
  // An empty area has no shape to fit, so the whole-scale overload handles it.
  if (scale == WindowScale::Integer || areaWidth <= 0 || areaHeight <= 0) {
    return PlacePicture(areaWidth, areaHeight);
  }
  int width = areaWidth;
  int height = areaWidth * kScreenHeight / kScreenWidth;
  // Full width is tried first; when that comes out too tall, the height limits the size instead,
  // and the width then falls within the area.
  if (height > areaHeight) {
    height = areaHeight;
    width = areaHeight * kScreenWidth / kScreenHeight;
  }
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

int OpeningScale(int desktopWidth, int desktopHeight) {
  // A tenth of the desktop is left for the frame and the panels.
  int scale = std::min(desktopWidth * 9 / 10 / kScreenWidth, desktopHeight * 9 / 10 / kScreenHeight);
  // Never below 1, even on a desktop too small for that; PlacePicture shrinks the picture if the
  // window ends up smaller.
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

// Here `pitch` counts bytes, while PictureScaler::Draw counts it in pixels.
void ExpandPicture(const uint8_t (&indices)[kScreenHeight][kScreenWidth], void* pixels, int pitch) {
  auto* row = static_cast<uint8_t*>(pixels);
  for (int y = 0; y < kScreenHeight; ++y, row += pitch) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < kScreenWidth; ++x) {
      out[x] = kArgb[indices[y][x] & 0x0F];
    }
  }
}

std::vector<PictureScaler::Span> PictureScaler::Spans(int screenSize, int drawnSize) {
  std::vector<Span> spans(static_cast<size_t>(std::max(drawnSize, 0)));
  for (int i = 0; i < drawnSize; ++i) {
    // Multiplied in 64 bits, so a large drawn size cannot overflow. Shrinking 5 to 2 gives spans
    // 0-2 and 2-5, leaving no screen pixel out; growing 2 to 4 gives 0, 0, 1, 1, each widened to
    // one pixel where `end` equals `first`.
    int first = static_cast<int>(int64_t{i} * screenSize / drawnSize);
    int end = static_cast<int>(int64_t{i + 1} * screenSize / drawnSize);
    spans[i] = {first, std::max(end, first + 1)};
  }
  return spans;
}

void PictureScaler::Resize(const PictureRect& place) {
  place_ = place;
  columns_ = Spans(kScreenWidth, place.width);
  rows_ = Spans(kScreenHeight, place.height);
}

void PictureScaler::Draw(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* pixels,
                         int pitch) const {
  for (int y = 0; y < place_.height; ++y) {
    // Only the placed rectangle is written; whatever surrounds it is left to the caller.
    uint32_t* out = pixels + static_cast<ptrdiff_t>(place_.y + y) * pitch + place_.x;
    const Span& rows = rows_[y];
    if (y > 0 && rows.first == rows_[y - 1].first && rows.end == rows_[y - 1].end) {
      // Grown, a screen row is drawn as several equal ones.
      std::memcpy(out, out - pitch, static_cast<size_t>(place_.width) * sizeof *out);
      continue;
    }
    if (place_.width >= kScreenWidth && rows.end == rows.first + 1) {
      // Grown both ways: each drawn pixel stands for one screen pixel.
      const uint8_t* row = indices[rows.first];
      for (int x = 0; x < place_.width; ++x) {
        out[x] = kArgb[row[columns_[x].first] & 0x0F];
      }
      continue;
    }
    for (int x = 0; x < place_.width; ++x) {
      const Span& columns = columns_[x];
      // When shrinking, the highest palette index in the block wins rather than an average:
      // indices 0, 0, 7, 0 draw as 7, so a lone pixel on index 0 does not vanish.
      uint8_t highest = 0;
      for (int sy = rows.first; sy < rows.end; ++sy) {
        for (int sx = columns.first; sx < columns.end; ++sx) {
          highest = std::max<uint8_t>(highest, indices[sy][sx] & 0x0F);
        }
      }
      out[x] = kArgb[highest];
    }
  }
}
