// The terminal display in real terminals on a private X server: xterm as a
// VT340 (sixel) and kitty show the real picture, which read back from the
// screen and unscaled is exactly one frame of the headless run of the same
// seed; plain xterm gets text cells. Each run ends with Esc, and nothing of
// the picture is left on the screen of the shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "platform/terminal/cell_picture_place.h"
#include "support/files.h"
#include "support/terminal_picture.h"
#include "support/terminal_window.h"
#include "support/wait.h"
#include "support/xvfb_server.h"

namespace {

constexpr int kRows = 60;
constexpr uint32_t kSeed = 5;

enum class Expect { Sixel, Kitty, Cells };

struct EmulatorCase {
  const char* name;
  const char* emulator;
  int cols;
  int scale;  // of the picture: xterm cuts sixel pictures off past its limit
  std::vector<std::string> command;  // up to the option that takes the command
  std::vector<std::string> env;
  Expect expect;
  // The way of drawing asked for. The program waits 150 ms for a
  // terminal's answers to choose it itself, which a terminal drawing in
  // software on a loaded machine may not give in time (the choice from
  // the answers is tested on a pseudo-terminal, in picture_pty_test).
  const char* mode;
};

void PrintTo(const EmulatorCase& c, std::ostream* out) { *out << c.name; }

// 180 x 60 cells of xterm's 10x20 font: 1800 x 1200 pixels, room for the
// picture at twice its size on the server's 1920 x 1200 screen.
std::vector<std::string> Xterm(std::vector<std::string> more) {
  std::vector<std::string> command = {"xterm", "-b", "0", "-bw", "0", "-fn", "10x20", "-geometry", "180x60",
                                      "-T", "particles-test"};
  command.insert(command.end(), more.begin(), more.end());
  command.push_back("-e");
  return command;
}

const EmulatorCase kCases[] = {
    {"XtermVt340",
     "xterm",
     180,
     1,  // 1000 x 1000 pixels at most, unless told otherwise
     Xterm({"-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
            "XTerm*numColorRegisters: 256"}),
     {},
     Expect::Sixel,
     "sixel"},
    {"XtermVt340LargePictures",
     "xterm",
     180,
     2,
     Xterm({"-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
            "XTerm*numColorRegisters: 256", "-xrm", "XTerm*maxGraphicSize: 2000x2000"}),
     {},
     Expect::Sixel,
     "sixel"},
    {"Kitty",
     "kitty",
     200,
     2,
     {"kitty", "--config", "NONE", "-o", "initial_window_width=200c", "-o",
      "initial_window_height=60c", "-o", "remember_window_size=no", "-o",
      "window_padding_width=0", "-o", "font_size=10", "-T", "particles-test"},
     {"LIBGL_ALWAYS_SOFTWARE=1"},
     Expect::Kitty,
     "kitty"},
    // Cells, whether its answer comes in time or not.
    {"PlainXterm", "xterm", 180, 0, Xterm({}), {}, Expect::Cells, "auto"},
};

class PictureTerminal : public testing::TestWithParam<EmulatorCase> {};

TEST_P(PictureTerminal, ShowsOneFrameOfTheSeedAndLeavesNothingBehind) {
  const EmulatorCase& c = GetParam();
  if (!XvfbServer::Installed() || !OnPath(c.emulator)) {
    GTEST_SKIP() << Missing(XvfbServer::Installed() ? c.emulator : "Xvfb",
                            XvfbServer::Installed() ? c.emulator : "xvfb");
  }
  TerminalWindow terminal;
  std::string error;
  ASSERT_TRUE(terminal.Start(c.command, "particles-test",
                             {"--display", "terminal", "--terminal-mode", c.mode, "--seed",
                              std::to_string(kSeed), "--fps", "30"},
                             c.env, error))
      << error;
  const char* mark = c.expect == Expect::Sixel ? "\x1bP0;1;0q" : c.expect == Expect::Kitty ? "\x1b_Ga=T" : "\xE2\xA0";
  ASSERT_TRUE(terminal.WaitForLog(mark, kPatience)) << "no " << c.name << " output";
  std::string log = terminal.Log();
  if (c.expect == Expect::Cells) {
    EXPECT_EQ(log.find("\x1bP"), std::string::npos) << "a sixel picture sent to plain xterm";
    EXPECT_EQ(log.find("\x1b_Ga="), std::string::npos) << "a kitty image sent to plain xterm";
  } else {
    // The cell size is the window's over its cells (no border, no padding;
    // kitty may add a pixel at the right and the bottom).
    // A terminal drawing in software may take a few seconds to show the
    // first picture: look until one is a frame, the last look checked.
    ShownPicture shown;
    int32_t frame = 0;
    auto deadline = std::chrono::steady_clock::now() + 2 * kPatience;
    while (frame <= 1 && std::chrono::steady_clock::now() < deadline) {
      XSession::Picture picture = terminal.CaptureStopped();
      TerminalSize size{kRows, c.cols, picture.width / c.cols, picture.height / kRows};
      CellPicturePlace place;
      int rows = c.expect == Expect::Sixel ? kRows - 1 : kRows;
      int limit = c.scale * kScreenWidth + kScreenWidth - 1;  // the next scale would not fit
      ASSERT_TRUE(PlacePictureInCells(size, rows, place, limit, limit));
      ASSERT_EQ(place.scale, c.scale);
      shown = ReadPicture(picture, place, place.col * size.cellWidth, place.row * size.cellHeight);
      frame = MatchingFrame(shown, kSeed, 1200);
    }
    EXPECT_TRUE(shown.marginsBlack) << "something drawn around the picture";
    EXPECT_TRUE(shown.solid) << "a screen pixel is not one solid square of a palette colour";
    EXPECT_GT(frame, 1) << "the picture is no frame of the seed";
  }
  terminal.TypeEscape();
  EXPECT_EQ(terminal.WaitForStatus(kPatience), 0);
  log = terminal.Log();
  size_t fps = log.rfind("FPS: ");
  ASSERT_NE(fps, std::string::npos);
  EXPECT_GT(fps, log.rfind("\x1b[?1049l")) << "FPS written before the screen was given back";
  // The shell's screen again, once the terminal has drawn it: its text in
  // grey shades, none of the picture's colours.
  size_t coloured = 0;
  WaitUntil([&] {
    XSession::Picture after = terminal.Capture();
    coloured = std::count_if(after.rgb.begin(), after.rgb.end(), [](uint32_t rgb) {
      return (rgb >> 16) != ((rgb >> 8) & 0xFF) || ((rgb >> 8) & 0xFF) != (rgb & 0xFF);
    });
    return coloured == 0;
  }, kPatience, std::chrono::milliseconds(100));
  EXPECT_EQ(coloured, 0u) << "the picture's colours are left on the shell's screen";
  if (c.expect == Expect::Kitty) {
    // kitty logs what it does not understand.
    std::string errors = terminal.EmulatorErrors();
    EXPECT_EQ(errors.find("PARSE ERROR"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Unknown char"), std::string::npos) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, PictureTerminal, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EmulatorCase>& info) { return info.param.name; });

}  // namespace
