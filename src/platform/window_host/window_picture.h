#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/screen.h"
#include "platform/shrunk_picture.h"
#include "platform/window_host/picture_rect.h"
#include "platform/window_host/window_picture_changes.h"

// Where the 640 x 480 picture goes in a window's drawing area of the given
// size: scaled by the largest whole factor that fits and centred, the rest
// black. A window too small for even one whole copy gets the picture
// shrunk to fit, the shape kept.
PicturePlace PlacePicture(int areaWidth, int areaHeight);

// As the command line asks: `Integer` as above; `Fit` as large as the
// area holds with the shape kept, centred.
PicturePlace PlacePicture(int areaWidth, int areaHeight, WindowScale scale);

// The whole factor a new window opens at on a desktop of the given usable
// size, leaving room for the window's frame; at least 1.
int OpeningScale(int desktopWidth, int desktopHeight);

// Expands colour indices into 0xAARRGGBB pixels, `pitch` bytes a row.
void ExpandPicture(const uint8_t (&indices)[kScreenHeight][kScreenWidth], void* pixels, int pitch);

// Draws the picture scaled into `place` of a buffer of 32-bit pixels
// (0xAARRGGBB unless told otherwise), `pitch` pixels a row. Growing, each screen pixel becomes a solid block (sharp
// edges, exact colours); shrinking, each drawn pixel stands for a block of
// screen pixels and shows the highest colour index in it, so a lit pixel
// never vanishes because of where a sample fell. The spans are worked out
// once a size (Resize), not once a picture.
class PictureScaler {
 public:
  PictureScaler();  // in 0xAARRGGBB pixels, opaque
  // The 16 colours as the pixels to draw (a window's own visual).
  void SetPixels(const std::array<uint32_t, 16>& pixels) { pixels_ = pixels; }
  void Resize(const PicturePlace& place);
  const PicturePlace& Place() const { return place_; }
  void Draw(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* pixels, int pitch) const;

  // Draws only the drawn rows [first, end) of the picture, drawn row
  // `first` at `rows` (its first column, not the buffer's), `pitch`
  // pixels a row: a band of the picture, or the rows that changed.
  void DrawRows(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* rows, int pitch,
                int first, int end) const;

  // As DrawRows, into a buffer that holds the picture as last drawn: only
  // the parts of each row that show pieces `changed` of its screen rows.
  void DrawChanged(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* rows, int pitch,
                   int first, int end, const PictureChanges::Masks& changed) const;
  // The same by the finer pieces (PictureChanges::FineChanged).
  void DrawChanged(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* rows, int pitch,
                   int first, int end, const PictureChanges::FineMasks& changed) const;

  // The drawn rows [first, end) that show something of the screen rows
  // [screenFirst, screenEnd).
  void DrawnRows(int screenFirst, int screenEnd, int& first, int& end) const;
  // The same for columns.
  void DrawnColumns(int screenFirst, int screenEnd, int& first, int& end) const;

  // Calls `put(first, end)` with the drawn columns [first, end) of each
  // run of changed pieces in a screen row's `mask` (PictureChanges), of
  // pieces `piece` screen pixels wide.
  template <typename Mask, typename Put>
  void ForChangedRuns(Mask mask, Put put, int piece = PictureChanges::kPiece) const {
    ForEachRunOfBits(mask, [&](int from, int to) {
      int first = 0;
      int end = 0;
      DrawnColumns(from * piece, to * piece, first, end);
      put(first, end);
    });
  }

 private:
  using Span = PixelSpan;
  // The drawn pixels [first, end) that show screen pixels [screenFirst, screenEnd).
  static void Covering(const std::vector<Span>& spans, int screenFirst, int screenEnd, int& first,
                       int& end);
  void DrawRowPart(const uint8_t (&indices)[kScreenHeight][kScreenWidth], const Span& spans,
                   uint32_t* out, int x0, int x1) const;
  template <typename Mask>
  void DrawChangedPieces(const uint8_t (&indices)[kScreenHeight][kScreenWidth], uint32_t* rows,
                         int pitch, int first, int end, const Mask (&changed)[kScreenHeight],
                         int piece) const;

  std::array<uint32_t, 16> pixels_;
  PicturePlace place_{0, 0, 0, 0};
  std::vector<Span> columns_;
  std::vector<Span> rows_;
};
