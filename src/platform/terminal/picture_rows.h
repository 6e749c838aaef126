#pragma once
// The picture's rows as a painter sends them: at a whole scale the screen
// rows themselves, each pixel standing for a `Repeat()` x `Repeat()` block
// the painter (or the terminal) draws; shrunk, rows made at the placed
// size, one pixel each, showing every lit pixel.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/screen.h"
#include "platform/shrunk_picture.h"
#include "platform/terminal/cell_picture_place.h"

class PictureRows {
 public:
  void Resize(const CellPicturePlace& place) {
    shrunk_ = place.scale < 1;
    repeat_ = shrunk_ ? 1 : place.scale;
    columns_ = shrunk_ ? place.width : kScreenWidth;
    rows_ = shrunk_ ? place.height : kScreenHeight;
    columnSpans_ = PixelSpans(kScreenWidth, shrunk_ ? place.width : kScreenWidth);
    rowSpans_ = PixelSpans(kScreenHeight, rows_);
    made_.assign(shrunk_ ? static_cast<size_t>(columns_) * static_cast<size_t>(rows_) : 0, 0);
  }

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int Repeat() const { return repeat_; }
  // The screen rows row `row` shows.
  PixelSpan ScreenRows(int row) const { return rowSpans_[static_cast<size_t>(row)]; }

  // Row `row` as it is on `screen` now.
  const uint8_t* Row(const Screen& screen, int row) {
    if (!shrunk_) {
      return screen.pixels[row];
    }
    uint8_t* out = &made_[static_cast<size_t>(row) * static_cast<size_t>(columns_)];
    PixelSpan rows = rowSpans_[static_cast<size_t>(row)];
    for (int x = 0; x < columns_; ++x) {
      out[x] = HighestIndex(screen.pixels, rows, columnSpans_[static_cast<size_t>(x)]);
    }
    return out;
  }

 private:
  bool shrunk_ = false;
  int repeat_ = 1, columns_ = kScreenWidth, rows_ = kScreenHeight;
  std::vector<PixelSpan> columnSpans_, rowSpans_;
  std::vector<uint8_t> made_;
};

// True when screen rows [first, last] differ from `shown`'s.
inline bool RowsDiffer(const Screen& screen, const Screen& shown, int first, int last) {
  return std::memcmp(screen.pixels[first], shown.pixels[first],
                     static_cast<size_t>(last - first + 1) * kScreenWidth) != 0;
}
