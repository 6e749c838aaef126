// The screen as text cells: braille patterns in a UTF-8 locale, solid
// blocks elsewhere. Only the cells that changed are sent, as terminfo
// sequences, which is far cheaper than a curses refresh.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/terminal/cell_grid.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/terminfo.h"

namespace {

// What one paint may write; cells left over go first in the next one.
constexpr size_t kPaintBytes = 64 * 1024;
// Blank cells written instead of a cursor move that would cost more.
constexpr int kWidestBlankGap = 4;

// The 16-colour palette's order (blue is 1, red 4) against curses' (red is
// 1, blue 4); the bright colours follow at 8 in both.
constexpr short kCursesColour[16] = {
    COLOR_BLACK,     COLOR_BLUE,        COLOR_GREEN,     COLOR_CYAN,
    COLOR_RED,       COLOR_MAGENTA,     COLOR_YELLOW,    COLOR_WHITE,
    COLOR_BLACK + 8, COLOR_BLUE + 8,    COLOR_GREEN + 8, COLOR_CYAN + 8,
    COLOR_RED + 8,   COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8};

// Writes cells as terminfo sequences into the output.
class CellWriter {
 public:
  // `braille` draws dot patterns; otherwise a lit cell is a solid block.
  explicit CellWriter(bool braille) : braille_(braille) {
    std::string sgr0 = Capability("sgr0");
    const char* colourCap = braille ? "setaf" : "setab";
    bool colours = has_colors() && COLORS >= 8 && StringCapability(colourCap) != nullptr;
    bool sixteen = COLORS >= 16;
    prefix_ = sgr0 + (colours ? Capability("setab", COLOR_BLACK) : "");
    size_t longest = 0;
    for (int colour = 0; colour < 16; ++colour) {
      std::string& state = states_[static_cast<size_t>(colour)];
      short base = sixteen ? kCursesColour[colour] : static_cast<short>(kCursesColour[colour] % 8);
      if (!colours) {
        state = braille ? "" : colour == 0 ? sgr0 : Capability("rev");
      } else if (braille && !sixteen) {
        // Eight colours show the bright half as bold, which only sgr0 undoes.
        state = prefix_ + Capability("setaf", base) + (colour >= 8 ? Capability("bold") : "");
      } else {
        state = Capability(colourCap, base);
      }
      longest = std::max(longest, state.size());
    }
    cup_ = StringCapability("cup");
    // Without xenl, writing the bottom-right cell scrolls the screen.
    riskyCorner_ = tigetflag("am") == 1 && tigetflag("xenl") != 1;
    worstCell_ = prefix_.size() + longest + 32 + kWidestBlankGap + 4;
  }

  bool HasRoom(const TerminalWriter& out) const {
    return out.Size() + worstCell_ <= std::min(kPaintBytes, out.Capacity());
  }

  // Starts a paint. Its first cell starts from a known state, normal
  // attributes on black; a paint with no cells writes nothing at all.
  void Begin(int terminalRows, int terminalCols) {
    terminalRows_ = terminalRows;
    terminalCols_ = terminalCols;
    state_ = -2;
    cursorRow_ = -1;
  }

  // Puts the cell `code` at (row, col); `blanksBefore` cells just left of
  // it are known to be blank on the terminal.
  void Put(int row, int col, uint16_t code, int blanksBefore, TerminalWriter& out) {
    if (riskyCorner_ && row == terminalRows_ - 1 && col == terminalCols_ - 1) {
      return;
    }
    if (state_ == -2) {
      out.Append(prefix_.data(), prefix_.size());
      state_ = braille_ ? -1 : 0;
    }
    unsigned bits = code & 0xFFu;
    MoveTo(row, col, blanksBefore, out);
    int state = bits != 0 ? static_cast<int>(code >> 8) : braille_ ? state_ : 0;
    if (state != state_) {
      const std::string& bytes = states_[static_cast<size_t>(state)];
      out.Append(bytes.data(), bytes.size());
      state_ = state;
    }
    if (bits != 0 && braille_) {
      // U+2800 + bits, in UTF-8.
      char glyph[3] = {'\xE2', static_cast<char>(0xA0 | bits >> 6), static_cast<char>(0x80 | (bits & 0x3F))};
      out.Append(glyph, sizeof glyph);
    } else {
      out.Append(" ", 1);
    }
    cursorCol_ = col + 1;
    if (cursorCol_ >= terminalCols_) {
      cursorRow_ = -1;  // the cursor waits to wrap: place it again
    }
  }

  bool CanAddress() const { return cup_ != nullptr; }

 private:
  void MoveTo(int row, int col, int blanksBefore, TerminalWriter& out) {
    if (row == cursorRow_ && col == cursorCol_) {
      return;
    }
    int gap = col - cursorCol_;
    bool blanksShowBlack = braille_ || state_ == 0;
    if (row == cursorRow_ && gap > 0 && gap <= std::min(blanksBefore, kWidestBlankGap) &&
        blanksShowBlack) {
      out.Append("    ", static_cast<size_t>(gap));
      return;
    }
    out.AppendMove(cup_, row, col);
    cursorRow_ = row;
  }

  bool braille_ = true;
  std::string prefix_;
  std::array<std::string, 16> states_;  // sets the drawing state for each colour
  const char* cup_ = nullptr;
  bool riskyCorner_ = false;
  size_t worstCell_ = 0;
  int terminalRows_ = 0, terminalCols_ = 0;
  int state_ = -1;  // the colour last set: -1 unknown, -2 nothing written yet
  int cursorRow_ = -1, cursorCol_ = 0;
};

class CellPainter final : public TerminalPainter {
 public:
  explicit CellPainter(bool braille) : writer_(braille) {}

  bool Layout(const TerminalSize& size) override {
    if (!writer_.CanAddress()) {
      return false;
    }
    rows_ = size.rows;
    cols_ = size.cols;
    grid_.Fit(rows_, cols_);
    shown_.assign(static_cast<size_t>(grid_.Rows()) * static_cast<size_t>(grid_.Cols()), 0);
    firstRow_ = 0;
    return true;
  }

  size_t LargestPaint() const override { return kPaintBytes; }

  void Paint(const Screen& screen, TerminalWriter& out) override {
    grid_.Scan(screen);
    writer_.Begin(rows_, cols_);
    for (int i = 0; i < grid_.Rows(); ++i) {
      int row = (firstRow_ + i) % grid_.Rows();
      if (!PaintRow(row, out)) {
        firstRow_ = row;  // out of room: this row goes first next time
        return;
      }
    }
  }

 private:
  // False when the paint's room ran out before the row's end.
  bool PaintRow(int row, TerminalWriter& out) {
    const uint16_t* codes = grid_.Codes(row);
    uint16_t* shown = &shown_[static_cast<size_t>(row) * static_cast<size_t>(grid_.Cols())];
    int blanks = 0;  // blank cells on the terminal just left of `col`
    for (int col = 0; col < grid_.Cols(); ++col) {
      if (codes[col] != shown[col]) {
        if (!writer_.HasRoom(out)) {
          return false;
        }
        writer_.Put(grid_.Top() + row, grid_.Left() + col, codes[col], blanks, out);
        shown[col] = codes[col];
      }
      blanks = shown[col] == 0 ? blanks + 1 : 0;
    }
    return true;
  }

  CellGrid grid_;
  CellWriter writer_;
  std::vector<uint16_t> shown_;  // the cells on the terminal, as the grid codes them
  int rows_ = 0, cols_ = 0;
  int firstRow_ = 0;  // where the next paint starts: the rows left over
};

}  // namespace

std::unique_ptr<TerminalPainter> MakeCellPainter(bool braille) {
  return std::make_unique<CellPainter>(braille);
}
