// Real terminals resized while the picture shows, on a private X server:
// xterm as a VT340 started at its default 80 x 24 cells, too small for the
// picture at 1x, shows it shrunk, then whole once made larger; kitty made
// smaller shows the new picture and nothing of the old one. Every picture
// read back is exactly one frame of the seed (shrunk as the terminal's
// picture is), and everything around it black, xterm's inner border too.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/terminal/cell_picture_place.h"
#include "support/files.h"
#include "support/terminal_picture.h"
#include "support/terminal_window.h"
#include "support/wait.h"
#include "support/xvfb_server.h"

namespace {

constexpr uint32_t kSeed = 5;

struct Layout {
  int cols, rows;       // the window's cells
  int cellWidth, cellHeight;
  int border;           // pixels inside the window around the cells
  bool sixel;           // the last row stays free
};

// Looks until the window shows a frame of the seed placed for `layout`
// (a terminal drawing in software, or one just resized, may take a few
// seconds), the last look checked.
void ExpectFrame(TerminalWindow& terminal, const Layout& layout, int expectedScale) {
  ShownPicture shown;
  CellPicturePlace place;
  int32_t frame = 0;
  auto deadline = std::chrono::steady_clock::now() + 2 * kPatience;
  while (frame <= 1 && std::chrono::steady_clock::now() < deadline) {
    XSession::Picture picture = terminal.CaptureStopped();
    TerminalSize size{layout.rows, layout.cols, layout.cellWidth, layout.cellHeight};
    ASSERT_TRUE(PlacePictureInCells(size, layout.sixel ? layout.rows - 1 : layout.rows, place));
    shown = ReadPicture(picture, place, layout.border + place.col * layout.cellWidth,
                        layout.border + place.row * layout.cellHeight);
    frame = MatchingFrame(shown, kSeed, 2400);
  }
  EXPECT_EQ(place.scale, expectedScale);
  EXPECT_TRUE(shown.marginsBlack) << "something drawn around the picture";
  EXPECT_TRUE(shown.solid) << "a screen pixel is not one solid square of a palette colour";
  EXPECT_GT(frame, 1) << "the picture is no frame of the seed";
}

bool Usable(const char* emulator) { return XvfbServer::Installed() && OnPath(emulator); }

std::vector<std::string> ProgramArgs() {
  return {"--display", "terminal", "--seed", std::to_string(kSeed), "--fps", "30"};
}

TEST(PictureResize, XtermAtItsFirstSizeShowsSixelShrunkThenWholeOnceLarger) {
  if (!Usable("xterm")) {
    GTEST_SKIP() << Missing(XvfbServer::Installed() ? "xterm" : "Xvfb",
                            XvfbServer::Installed() ? "xterm" : "xvfb");
  }
  // The VT340 as a user starts it: 80 x 24 cells of 6 x 13 and xterm's
  // 2-pixel inner border, 484 x 316 pixels.
  TerminalWindow terminal;
  std::string error;
  ASSERT_TRUE(terminal.Start({"xterm", "-b", "2", "-bw", "0", "-fn", "6x13", "-geometry", "80x24",
                              "-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
                              "XTerm*numColorRegisters: 256", "-T", "particles-test", "-e"},
                             "particles-test", ProgramArgs(), {}, error))
      << error;
  ASSERT_TRUE(terminal.WaitForLog("\x1bP0;1;0q", kPatience)) << "no sixel picture at 80 x 24";
  {
    SCOPED_TRACE("80 x 24");
    ExpectFrame(terminal, {80, 24, 6, 13, 2, true}, 0);
  }
  // 700 x 520 pixels: 116 x 39 cells, room for the picture at 1x.
  size_t before = terminal.Log().size();
  terminal.Resize(700, 520);
  ASSERT_TRUE(WaitUntil([&] { return terminal.Log().find("\x1bP0;1;0q", before) != std::string::npos; },
                        kPatience, std::chrono::milliseconds(50)));
  {
    SCOPED_TRACE("116 x 39");
    ExpectFrame(terminal, {116, 39, 6, 13, 2, true}, 1);
  }
  terminal.TypeEscape();
  EXPECT_EQ(terminal.WaitForStatus(kPatience), 0);
  // The border in xterm's own background again (white by default).
  bool white = WaitUntil([&] { return terminal.Capture().At(0, 0) == 0xFFFFFFu; }, kPatience,
                         std::chrono::milliseconds(100));
  EXPECT_TRUE(white) << "xterm's border not given its colour back";
}

TEST(PictureResize, KittyMadeSmallerKeepsNothingOfTheOldPicture) {
  if (!Usable("kitty")) {
    GTEST_SKIP() << Missing(XvfbServer::Installed() ? "kitty" : "Xvfb",
                            XvfbServer::Installed() ? "kitty" : "xvfb");
  }
  TerminalWindow terminal;
  std::string error;
  ASSERT_TRUE(terminal.Start({"kitty", "--config", "NONE", "-o", "initial_window_width=125c", "-o",
                              "initial_window_height=42c", "-o", "remember_window_size=no", "-o",
                              "window_padding_width=0", "-o", "font_size=10", "-T", "particles-test"},
                             "particles-test", ProgramArgs(), {"LIBGL_ALWAYS_SOFTWARE=1"}, error))
      << error;
  ASSERT_TRUE(terminal.WaitForLog("\x1b_Ga=T", kPatience)) << "no kitty picture";
  // font_size 10 at 96 dpi: cells of 8 x 19 (measured). The window is
  // made a whole number of cells (kitty may add a pixel at the right and
  // the bottom): kitty places its cells in a window of another size
  // where it likes.
  constexpr int kCellWidth = 8, kCellHeight = 19;
  auto cells = [&] {
    XSession::Picture picture = terminal.Capture();
    return Layout{picture.width / kCellWidth, picture.height / kCellHeight, kCellWidth, kCellHeight, 0,
                  false};
  };
  {
    SCOPED_TRACE("125 x 42 cells");
    ExpectFrame(terminal, cells(), 1);
  }
  // As in the report: 1000 x 800 made 600 x 450, then 500 x 400 (here
  // the nearest whole cells).
  for (auto [cols, rows] : {std::pair{75, 23}, std::pair{62, 21}}) {
    SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows) + " cells");
    size_t before = terminal.Log().size();
    terminal.Resize(cols * kCellWidth, rows * kCellHeight);
    ASSERT_TRUE(WaitUntil([&] { return terminal.Log().find("\x1b_Ga=d", before) != std::string::npos; },
                          kPatience, std::chrono::milliseconds(50)));
    Layout layout = cells();
    EXPECT_EQ(layout.cols, cols);
    EXPECT_EQ(layout.rows, rows);
    ExpectFrame(terminal, layout, 0);
  }
  terminal.TypeEscape();
  EXPECT_EQ(terminal.WaitForStatus(kPatience), 0);
}

}  // namespace
