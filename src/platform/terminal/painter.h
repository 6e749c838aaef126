#pragma once
#include <memory>
#include <string>

#include "platform/screen.h"
#include "platform/terminal/terminal_writer.h"

// Ends a string the terminal reads whole: a picture (sixel, kitty), an
// answer, a setting.
inline constexpr char kStringEnd[] = "\x1b\\";

// The terminal's size in cells, and in pixels where it says (0 where not).
struct TerminalSize {
  int rows = 0, cols = 0;
  int cellWidth = 0, cellHeight = 0;  // pixels per cell
};

// One way of drawing the screen on the terminal: text cells, sixel
// pictures, or the kitty graphics protocol.
class TerminalPainter {
 public:
  virtual ~TerminalPainter() = default;

  // A new size, or the terminal taken again, cleared: forget what was
  // shown. False when this way cannot draw at that size.
  virtual bool Layout(const TerminalSize& size) = 0;

  // Adds to `out` what changed on the screen since the last paint. What
  // does not fit waits for the next paint.
  virtual void Paint(const Screen& screen, TerminalWriter& out) = 0;

  // The most one paint writes at the present size.
  virtual size_t LargestPaint() const = 0;

  // What takes the picture off the terminal, before it is given back.
  virtual std::string Removal() const { return {}; }
};

std::unique_ptr<TerminalPainter> MakeCellPainter(bool braille);
// The largest sixel picture the terminal shows, 0 x 0 where not known.
std::unique_ptr<TerminalPainter> MakeSixelPainter(int maxWidth = 0, int maxHeight = 0);
std::unique_ptr<TerminalPainter> MakeKittyPainter();
