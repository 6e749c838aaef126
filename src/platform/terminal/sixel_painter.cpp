// The screen as sixel pictures (xterm -ti vt340, foot, WezTerm, mlterm...),
// pixel for pixel at a whole scale, or shrunk where it does not fit.
//
// Each paint sends one picture, from the first cell row that changed to
// the last; the rows above and below stay as they are. Each band of six
// pixel rows is made black in one run, then each colour in it is drawn
// over the black at the columns where it is lit; a screen pixel drawn
// several pixels wide is one repeat count. Most of a band is black, so
// it costs a few bytes and little work beside its lit pixels. (libsixel
// encodes the picture whole, every colour of every band, and allocates
// as it goes.)
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/palette.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/cell_picture_place.h"
#include "platform/terminal/picture_rows.h"
#include "platform/terminal/terminfo.h"

namespace {

constexpr int kBand = 6;  // pixel rows a sixel stands for
// A picture whose unset pixels are left as they were (P2 = 1), at one
// pixel per pixel (raster attributes 1;1, without which a VT340 draws
// pixels twice as tall as wide).
constexpr char kPictureStart[] = "\x1bP0;1;0q\"1;1;";

// Sets the 16 colour registers, in whole percent as sixel gives colours.
std::string PaletteSetting() {
  std::string setting;
  for (int i = 0; i < 16; ++i) {
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies
    // in a chain of string additions.
    setting += '#';
    setting += std::to_string(i);
    setting += ";2";
    for (int shift : {16, 8, 0}) {
      int value = static_cast<int>(kPaletteRgb[i] >> shift) & 0xFF;
      setting += ';';
      setting += std::to_string((value * 100 + 127) / 255);
    }
  }
  return setting;
}

class SixelPainter final : public TerminalPainter {
 public:
  SixelPainter(int maxWidth, int maxHeight)
      : cup_(StringCapability("cup")), maxWidth_(maxWidth), maxHeight_(maxHeight), palette_(PaletteSetting()) {}

  // The picture stays off the last row: a sixel picture that reaches it
  // scrolls the screen.
  bool Layout(const TerminalSize& size) override {
    if (cup_ == nullptr ||
        !PlacePictureInCells(size, size.rows - 1, place_, maxWidth_, maxHeight_)) {
      return false;
    }
    cellHeight_ = size.cellHeight;
    rows_.Resize(place_);
    changed_.assign(static_cast<size_t>(rows_.Rows()), 1);
    lit_.assign(static_cast<size_t>(rows_.Columns()), 0);
    litColumns_.assign(static_cast<size_t>(rows_.Columns()), 0);
    shown_ = std::make_unique<Screen>();
    everything_ = true;
    return true;
  }

  // At worst every band has every colour, each a row of runs that cost
  // no more bytes than the pixels they cover, and its colour's setting.
  size_t LargestPaint() const override {
    size_t bands = static_cast<size_t>(place_.height) / kBand + 2;
    return 4096 + bands * 16 * (static_cast<size_t>(place_.width) + 32);
  }

  void Paint(const Screen& screen, TerminalWriter& out) override {
    bool any = false;
    for (int row = 0; row < rows_.Rows(); ++row) {
      PixelSpan span = rows_.ScreenRows(row);
      bool changed = everything_ || RowsDiffer(screen, *shown_, span.first, span.end - 1);
      changed_[static_cast<size_t>(row)] = changed;
      any = any || changed;
    }
    if (!any) {
      return;
    }
    everything_ = false;
    std::memcpy(shown_->pixels, screen.pixels, sizeof screen.pixels);
    int cellRows = (place_.height + cellHeight_ - 1) / cellHeight_;
    int first = 0, last = cellRows - 1;
    while (!CellRowChanged(first)) {
      ++first;
    }
    while (!CellRowChanged(last)) {
      --last;
    }
    Picture(screen, first, last, out);
  }

 private:
  bool CellRowChanged(int cellRow) const {
    int top = cellRow * cellHeight_;
    int bottom = std::min(top + cellHeight_, place_.height);
    int repeat = rows_.Repeat();
    for (int row = top / repeat; row <= (bottom - 1) / repeat; ++row) {
      if (changed_[static_cast<size_t>(row)] != 0) {
        return true;
      }
    }
    return false;
  }

  // Cell rows [first, last] of the picture, as one sixel picture placed at
  // the first. (One picture a paint, whole cell rows, every band in it:
  // xterm keeps nothing of an older picture under a newer one, not even
  // where the newer one sets no pixels, and shows a picture only once it
  // has all of it, so a paint shows whole or not at all.)
  void Picture(const Screen& screen, int first, int last, TerminalWriter& out) {
    int top = first * cellHeight_;
    int bottom = std::min((last + 1) * cellHeight_, place_.height);
    out.AppendMove(cup_, place_.row + first, place_.col);
    out.Append(kPictureStart, sizeof kPictureStart - 1);
    out.AppendNumber(place_.width);
    out.Append(";", 1);
    out.AppendNumber(bottom - top);
    // All the colours first: xterm shows the wrong colours for registers
    // set once the pixels have begun.
    out.Append(palette_.data(), palette_.size());
    for (int band = top; band < bottom; band += kBand) {
      if (band > top) {
        out.Append("-", 1);
      }
      Band(screen, band, std::min(kBand, bottom - band), out);
    }
    out.Append(kStringEnd, 2);
  }

  // The band of `rows` pixel rows from `top`: black, then each colour.
  void Band(const Screen& screen, int top, int rows, TerminalWriter& out) {
    int repeat = rows_.Repeat();
    int columns = rows_.Columns();
    // Each pixel row's picture row; a picture row is made once.
    std::array<const uint8_t*, kBand> pixels{};
    for (int i = 0; i < rows; ++i) {
      int row = (top + i) / repeat;
      pixels[static_cast<size_t>(i)] =
          i > 0 && (top + i - 1) / repeat == row ? pixels[static_cast<size_t>(i - 1)] : rows_.Row(screen, row);
    }
    Colour(0, out);
    Run('?' + ((1 << rows) - 1), place_.width, out);
    // The columns with a lit pixel, and the colours there.
    std::fill(lit_.begin(), lit_.end(), 0);
    for (int i = 0; i < rows; ++i) {
      if (i == 0 || pixels[static_cast<size_t>(i)] != pixels[static_cast<size_t>(i - 1)]) {
        const uint8_t* row = pixels[static_cast<size_t>(i)];
        for (int x = 0; x < columns; ++x) {
          lit_[static_cast<size_t>(x)] |= row[x];
        }
      }
    }
    int litCount = 0;
    unsigned colours = 0;
    for (int x = 0; x < columns; ++x) {
      if ((lit_[static_cast<size_t>(x)] & 0x0F) != 0) {
        litColumns_[static_cast<size_t>(litCount++)] = static_cast<uint16_t>(x);
        for (int i = 0; i < rows; ++i) {
          colours |= 1u << (pixels[static_cast<size_t>(i)][x] & 0x0F);
        }
      }
    }
    for (int colour = 1; colour < 16; ++colour) {
      if ((colours >> colour & 1u) == 0) {
        continue;
      }
      out.Append("$", 1);
      Colour(colour, out);
      int at = 0;  // the next column of the picture, in its pixels
      char pending = 0;
      int count = 0;
      for (int i = 0; i < litCount; ++i) {
        int x = litColumns_[static_cast<size_t>(i)];
        int bits = 0;
        for (int row = 0; row < rows; ++row) {
          bits |= ((pixels[static_cast<size_t>(row)][x] & 0x0F) == colour) << row;
        }
        if (bits == 0) {
          continue;
        }
        char sixel = static_cast<char>('?' + bits);
        int gap = x * repeat - at;
        if (gap > 0 || sixel != pending) {
          Run(pending, count, out);
          Run('?', gap, out);
          pending = sixel;
          count = 0;
        }
        count += repeat;
        at = (x + 1) * repeat;
      }
      Run(pending, count, out);
    }
  }

  // Selects a colour register.
  static void Colour(int colour, TerminalWriter& out) {
    out.Append("#", 1);
    out.AppendNumber(colour);
  }

  // `count` times `sixel`: a repeat where that is shorter.
  static void Run(char sixel, int count, TerminalWriter& out) {
    if (count <= 0) {
      return;
    }
    if (count > 3) {
      out.Append("!", 1);
      out.AppendNumber(count);
      out.Append(&sixel, 1);
      return;
    }
    char same[3] = {sixel, sixel, sixel};
    out.Append(same, static_cast<size_t>(count));
  }

  const char* cup_;
  int maxWidth_, maxHeight_;
  CellPicturePlace place_;
  PictureRows rows_;
  int cellHeight_ = 1;
  std::vector<uint8_t> changed_;      // per picture row, in this paint
  std::vector<uint8_t> lit_;          // per column of a band: its pixels or'ed
  std::vector<uint16_t> litColumns_;  // the columns with a lit pixel
  std::string palette_;               // sets the 16 colour registers
  std::unique_ptr<Screen> shown_;     // the screen as the terminal shows it
  bool everything_ = true;
};

}  // namespace

std::unique_ptr<TerminalPainter> MakeSixelPainter(int maxWidth, int maxHeight) {
  return std::make_unique<SixelPainter>(maxWidth, maxHeight);
}
