#include "platform/terminal/screen_bytes.h"

#include "platform/terminal/terminfo.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace {

// Past this a terminal that clears without its background colour is
// cleared in its own (filling every cell would take too long).
constexpr long kMostCellsFilled = 1L << 20;

}  // namespace

std::string TakeBytes() { return Capability("smcup") + Capability("smkx") + Capability("civis"); }

std::string ClearBytes(int rows, int cols) {
  std::string black;
  if (has_colors()) {
    black = StringCapability("setab") != nullptr ? Capability("setab", COLOR_BLACK)
                                                 : Capability("setb", COLOR_BLACK);
  }
  std::string bytes = Capability("sgr0") + black + Capability("clear");
  if (!black.empty() && tigetflag("bce") <= 0 && static_cast<long>(rows) * cols <= kMostCellsFilled) {
    for (int row = 0; row < rows; ++row) {
      bytes += Capability("cup", row, 0);
      // Not the very last cell: writing it scrolls some terminals.
      bytes.append(static_cast<size_t>(row + 1 < rows ? cols : cols - 1), ' ');
    }
  }
  return bytes + Capability("sgr0");
}
