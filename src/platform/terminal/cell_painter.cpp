// The screen as text cells: braille patterns in a UTF-8 locale, solid
// blocks elsewhere. Only the cells that changed are sent, as terminfo
// sequences, which is far cheaper than a curses refresh.
#include <langinfo.h>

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
  // `braille` draws dot patterns; otherwise a lit cell is a block: in a
  // UTF-8 locale the upper, lower or full block by which half of the
  // cell is lit (twice the rows, so a flake lights half a cell).
  CellWriter(bool braille, bool utf8) : braille_(braille), halves_(!braille && utf8) {
    std::string sgr0 = Capability("sgr0");
    bool sixteen = COLORS >= 16;
    // Eight colours with a block character (the Linux console): blocks
    // drawn as that character in the foreground colour, whose bright half
    // bold gives, as it does for braille; eight background colours would
    // show the bright half dim.
    block_ = braille || halves_ || sixteen || StringCapability("bold") == nullptr ? "" : BlockCharacter();
    bool colours = has_colors() && COLORS >= 8 && StringCapability("setaf") != nullptr &&
                   StringCapability("setab") != nullptr;
    if (!colours) {
      block_.clear();
    }
    foreground_ = braille || halves_ || !block_.empty();
    const char* colourCap = foreground_ ? "setaf" : "setab";
    // The line-drawing set made the one the shift selects (enacs), as
    // curses would at its start, in each paint: nothing else sets it.
    prefix_ = sgr0 + (colours ? Capability("setab", COLOR_BLACK) : "") +
              (block_.empty() ? "" : Capability("enacs"));
    size_t longest = 0;
    for (int colour = 0; colour < 16; ++colour) {
      std::string& state = states_[static_cast<size_t>(colour)];
      short base = sixteen ? kCursesColour[colour] : static_cast<short>(kCursesColour[colour] % 8);
      if (!colours) {
        state = braille ? "" : colour == 0 ? sgr0 : Capability("rev");
      } else if (foreground_ && !sixteen) {
        // Eight colours show the bright half as bold, which only sgr0 undoes.
        state = prefix_ + Capability("setaf", base) + (colour >= 8 ? Capability("bold") : "");
        state = colour == 0 && !braille ? prefix_ : state;
      } else {
        state = Capability(colourCap, base);
      }
      longest = std::max(longest, state.size());
    }
    cup_ = StringCapability("cup");
    // Without xenl, writing the bottom-right cell scrolls the screen.
    riskyCorner_ = tigetflag("am") == 1 && tigetflag("xenl") != 1;
    worstCell_ = prefix_.size() + longest + block_.size() + 32 + kWidestBlankGap + 4;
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
      state_ = foreground_ ? -1 : 0;
    }
    unsigned bits = code & 0xFFu;
    MoveTo(row, col, blanksBefore, out);
    // A blank shows black in any foreground colour.
    int state = bits != 0 ? static_cast<int>(code >> 8) : foreground_ ? state_ : 0;
    if (state != state_) {
      const std::string& bytes = states_[static_cast<size_t>(state)];
      out.Append(bytes.data(), bytes.size());
      state_ = state;
    }
    if (bits != 0 && halves_) {
      // U+2580 upper half, U+2584 lower half, U+2588 full block, in UTF-8.
      bool top = (bits & kTopDots) != 0, bottom = (bits & ~kTopDots) != 0;
      char glyph[3] = {'\xE2', '\x96', top && bottom ? '\x88' : top ? '\x80' : '\x84'};
      out.Append(glyph, sizeof glyph);
    } else if (bits != 0 && !block_.empty()) {
      out.Append(block_.data(), block_.size());
    } else if (bits != 0 && braille_) {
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
    bool blanksShowBlack = foreground_ || state_ == 0;
    if (row == cursorRow_ && gap > 0 && gap <= std::min(blanksBefore, kWidestBlankGap) &&
        blanksShowBlack) {
      out.Append("    ", static_cast<size_t>(gap));
      return;
    }
    out.AppendMove(cup_, row, col);
    cursorRow_ = row;
  }

  // The solid block of the terminal's line-drawing set (acsc's "0"),
  // with the shifts into that set and out; empty where there is none.
  static std::string BlockCharacter() {
    const char* pairs = StringCapability("acsc");
    if (pairs == nullptr || StringCapability("smacs") == nullptr || StringCapability("rmacs") == nullptr) {
      return "";
    }
    for (size_t i = 0; pairs[i] != '\0' && pairs[i + 1] != '\0'; i += 2) {
      if (pairs[i] == '0') {
        return Capability("smacs") + pairs[i + 1] + Capability("rmacs");
      }
    }
    return "";
  }

  // The braille dots of a cell's upper half: 1, 2, 4 and 5.
  static constexpr unsigned kTopDots = 0x1B;

  bool braille_ = true;
  bool halves_ = false;      // half blocks
  bool foreground_ = false;  // lit cells in the foreground colour, not the background
  std::string block_;        // what draws a lit cell, where not a coloured space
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
  explicit CellPainter(bool braille) : writer_(braille, std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {}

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
