/*
 * Works out where the 640 x 480 picture sits in a window and turns its colour indices into 32-bit
 * pixels there. A place is chosen first and handed to Resize, which derives the span of screen
 * pixels behind each drawn column and row; later drawing reads those spans. Whole pictures, bands
 * of rows and changed pieces all end in DrawRowPart, except for repeated rows, which are copied,
 * and changed pieces of a doubled picture, which are written directly. Pitches count pixels in the
 * scaler but bytes in ExpandPicture.
 */
#include "platform/window_host/window_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/palette.h"

// An area of 1000 x 700 holds one whole copy, placed at (180, 110). One of 500 x 400 gives scale 0
// and takes the shrinking branch: the width is the tighter fit, so the picture is 500 x 375 at (0,
// 12).
PicturePlace PlacePicture(int areaWidth, int areaHeight) {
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

PicturePlace PlacePicture(int areaWidth, int areaHeight, WindowScale scale) {
  if (scale == WindowScale::Integer || areaWidth <= 0 || areaHeight <= 0) {
    return PlacePicture(areaWidth, areaHeight);
  }
  // Tries the full width first and falls back to the full height: 1000 x 700 would need 750 rows,
  // so it becomes 933 x 700 at x = 33.
  int width = areaWidth;
  int height = areaWidth * kScreenHeight / kScreenWidth;
  if (height > areaHeight) {
    height = areaHeight;
    width = areaHeight * kScreenWidth / kScreenHeight;
  }
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

int OpeningScale(int desktopWidth, int desktopHeight) {
  // A tenth of the desktop is left for the frame and the panels.
  int scale = std::min(desktopWidth * 9 / 10 / kScreenWidth, desktopHeight * 9 / 10 / kScreenHeight);
  // A desktop of 1920 x 1080 gives min(1728 / 640, 972 / 480) = 2; one too small for a whole copy
  // would give 0, hence the floor.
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
  for (int y = 0; y < kScreenHeight; ++y, row += pitch) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < kScreenWidth; ++x) {
      // The mask keeps any index byte within the 16 colours.
      out[x] = kArgb[indices[y][x] & 0x0F];
    }
  }
}

PictureScaler::PictureScaler() : pixels_(kArgb) {}

// Must come before any drawing: until then the place is empty and there are no spans to look up.
void PictureScaler::Resize(const PicturePlace& place) {
  place_ = place;
  columns_ = PixelSpans(kScreenWidth, place.width);
  rows_ = PixelSpans(kScreenHeight, place.height);
}

void PictureScaler::Draw(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* pixels,
                         int pitch) const {
  // Only the picture's own rectangle is written; the border around it is left as it was.
  DrawRows(indices, pixels + static_cast<ptrdiff_t>(place_.y) * pitch + place_.x, pitch, 0,
           place_.height);
}

void PictureScaler::Covering(const std::vector<Span>& spans, int screenFirst, int screenEnd,
                             int& first, int& end) {
  // Both searches rely on the spans running in ascending order. At twice the size, screen pixels
  // [32, 64) give drawn pixels [64, 128); shrunk, a drawn pixel that straddles an edge is
  // included.
  auto from = std::partition_point(spans.begin(), spans.end(),
                                   [&](const Span& span) { return span.end <= screenFirst; });
  auto to = std::partition_point(from, spans.end(),
                                 [&](const Span& span) { return span.first < screenEnd; });
  first = static_cast<int>(from - spans.begin());
  end = std::max(first, static_cast<int>(to - spans.begin()));
}

void PictureScaler::DrawnRows(int screenFirst, int screenEnd, int& first, int& end) const {
  Covering(rows_, screenFirst, screenEnd, first, end);
}

void PictureScaler::DrawnColumns(int screenFirst, int screenEnd, int& first, int& end) const {
  Covering(columns_, screenFirst, screenEnd, first, end);
}

void PictureScaler::DrawRows(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* rows,
                             int pitch, int first, int end) const {
  uint32_t* out = rows;
  for (int y = first; y < end; ++y, out += pitch) {
    // The row above can be copied only if this call drew it, so a band that starts inside a block
    // of equal rows draws its first row afresh.
    if (y > first && rows_[y].first == rows_[y - 1].first && rows_[y].end == rows_[y - 1].end) {
      // Grown, a screen row is drawn as several equal ones.
      std::memcpy(out, out - pitch, static_cast<size_t>(place_.width) * sizeof *out);
      continue;
    }
    DrawRowPart(indices, rows_[y], out, 0, place_.width);
  }
}

void PictureScaler::DrawChanged(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* rows,
                                int pitch, int first, int end,
                                const PictureChanges::Masks& changed) const {
  DrawChangedPieces(indices, rows, pitch, first, end, changed, PictureChanges::kPiece);
}

void PictureScaler::DrawChanged(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* rows,
                                int pitch, int first, int end,
                                const PictureChanges::FineMasks& changed) const {
  DrawChangedPieces(indices, rows, pitch, first, end, changed, PictureChanges::kFinePiece);
}

template <typename Mask>
void PictureScaler::DrawChangedPieces(const uint8_t (&indices)[kScreenHeight][kScreenWidth],
                                      uint32_t* rows, int pitch, int first, int end,
                                      const Mask (&changed)[kScreenHeight], int piece) const {
  // 0 means the width is no whole multiple of the screen's, and the columns must then be looked
  // up.
  int factor = place_.width % kScreenWidth == 0 ? place_.width / kScreenWidth : 0;
  uint32_t* out = rows;
  for (int y = first; y < end;) {
    const Span& spans = rows_[y];
    // The drawn rows that repeat this one, grown, are written with it.
    int copies = 1;
    while (y + copies < end && rows_[y + copies].first == spans.first &&
           rows_[y + copies].end == spans.end) {
      ++copies;
    }
    // A shrunk row shows several screen rows at once, so a change in any of them must redraw it.
    Mask mask = 0;
    for (int sy = spans.first; sy < spans.end; ++sy) {
      mask |= changed[sy];
    }
    // One run of changed pieces at a time.
    ForEachRunOfBits(mask, [&](int from, int to) {
      // At factor 3, a run of 32-pixel pieces [1, 3) covers drawn columns [96, 288).
      int x0 = from * piece * factor;
      int x1 = to * piece * factor;
      if (factor == 0) {
        Covering(columns_, from * piece, to * piece, x0, x1);
      }
      // Exactly two copies are required because the loop also writes the row below; a band that
      // ends between the two must not reach past its end.
      if (factor == 2 && spans.end == spans.first + 1 && copies == 2) {
        // Doubled both ways, the common case: four stores a pixel.
        const uint8_t* row = indices[spans.first];
        for (int x = x0 / 2; x < x1 / 2; ++x) {
          uint32_t colour = pixels_[row[x] & 0x0F];
          out[2 * x] = out[2 * x + 1] = colour;
          out[pitch + 2 * x] = out[pitch + 2 * x + 1] = colour;
        }
        // Leaves only this run's callback; the next run of the row still follows.
        return;
      }
      DrawRowPart(indices, spans, out, x0, x1);
      for (int copy = 1; copy < copies; ++copy) {
        // Only the run's columns are copied, since the rest of these rows already holds the
        // picture as last drawn.
        std::memcpy(out + copy * pitch + x0, out + x0, static_cast<size_t>(x1 - x0) * sizeof *out);
      }
    });
    y += copies;
    out += static_cast<ptrdiff_t>(copies) * pitch;
  }
}

// Drawn columns [x0, x1) of one drawn row, which shows screen rows `spans`.
void PictureScaler::DrawRowPart(const uint8_t (&indices)[kScreenHeight][kScreenWidth],
                                const Span& spans, uint32_t* out, int x0, int x1) const {
  const uint8_t* row = indices[spans.first];
  // A whole factor across, the common case, repeats each pixel without
  // looking up where it comes from.
  int factor = place_.width % kScreenWidth == 0 ? place_.width / kScreenWidth : 0;
  // The loops below write whole blocks, so a range that starts or ends inside one has to take the
  // column lookup instead.
  if (factor > 0 && spans.end == spans.first + 1 && x0 % factor == 0 && x1 % factor == 0) {
    if (factor == 2) {
      for (int x = x0 / 2; x < x1 / 2; ++x) {
        out[2 * x] = out[2 * x + 1] = pixels_[row[x] & 0x0F];
      }
    } else {
      for (int x = x0 / factor; x < x1 / factor; ++x) {
        std::fill_n(out + x * factor, factor, pixels_[row[x] & 0x0F]);
      }
    }
    return;
  }
  if (place_.width >= kScreenWidth && spans.end == spans.first + 1) {
    // Grown both ways: each drawn pixel stands for one screen pixel.
    for (int x = x0; x < x1; ++x) {
      out[x] = pixels_[row[columns_[x].first] & 0x0F];
    }
    return;
  }
  // Each drawn pixel here may stand for several screen pixels, across or down, and takes the
  // highest index among them.
  for (int x = x0; x < x1; ++x) {
    out[x] = pixels_[HighestIndex(indices, spans, columns_[x])];
  }
}
