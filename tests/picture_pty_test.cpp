// The terminal display's pictures on a pseudo-terminal that tells its
// cell size in pixels: the test answers the program's questions as a
// terminal would, and follows Ctrl-Z, fg and resizes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"
#include "support/pty_child.h"

namespace {

constexpr int kStartMs = kPtyStartMs;
constexpr int kEndMs = kPtyEndMs;
constexpr char kAskAttributes[] = "\x1b[c";
constexpr char kSixel[] = "\x1bP0;1;0q";
constexpr char kKitty[] = "\x1b_Ga=T";
constexpr char kKittyRemoval[] = "\x1b_Ga=d";
constexpr char kBraille[] = "\xE2\xA0";  // most patterns of few dots
constexpr char kLeaveAlternateScreen[] = "\x1b[?1049l";

PtySetup PictureTerminal(std::vector<std::string> args) {
  std::vector<std::string> all = {"--display", "terminal", "--fps", "60", "--seed", "1"};
  all.insert(all.end(), args.begin(), args.end());
  return {.args = all, .rows = 60, .cols = 200, .cellWidth = 10, .cellHeight = 20};
}

struct AnswerCase {
  const char* name;
  const char* answer;  // what the terminal answers, or null for nothing
  const char* drawn;   // the way of drawing that must show
  bool kernelPixels = true;  // the kernel knows the cell size, else it is asked
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class TerminalAnswer : public testing::TestWithParam<AnswerCase> {};

// In auto the terminal's answers choose the way of drawing; the answers
// never show as text, and a key typed meanwhile is not lost.
TEST_P(TerminalAnswer, ChoosesTheWayOfDrawing) {
  const AnswerCase& c = GetParam();
  std::string folder = TemporaryFolder();
  std::string saved = folder + "/run.txt";
  PtySetup setup = PictureTerminal({"--save-run", saved});
  if (!c.kernelPixels) {
    setup.cellWidth = setup.cellHeight = 0;
  }
  // The program waits 150 ms for the answers. A real terminal gives them
  // at once; this one is the test, which a loaded machine may hold up for
  // longer: a run where the program had stopped asking before the answer
  // came proves nothing, and is tried again.
  std::unique_ptr<PtyChild> child;
  bool inTime = false;
  for (int attempt = 0; attempt < 5 && !inTime; ++attempt) {
    child = std::make_unique<PtyChild>(setup);
    ASSERT_TRUE(child->WaitFor(kAskAttributes, 0, kStartMs)) << child->Errors();
    inTime = AskingModes(child->Modes());
    if (inTime) {
      child->Type(std::string("u") + (c.answer != nullptr ? c.answer : ""));
    }
  }
  ASSERT_TRUE(inTime) << "five times the program had stopped asking before the test could answer";
  EXPECT_EQ(child->Output().find("\x1b[16t") != std::string::npos, !c.kernelPixels);
  ASSERT_TRUE(child->WaitFor(c.drawn, 0, kStartMs)) << "not drawn as " << c.name;
  for (const char* other : {kSixel, kKitty, kBraille}) {
    if (other != c.drawn) {
      EXPECT_EQ(child->Output().find(other), std::string::npos) << "also drawn another way";
    }
  }
  child->Type("\x1b");
  Outcome ending = child->Wait(kEndMs);
  EXPECT_TRUE(ending.status == 0);
  EXPECT_EQ(child->Output().find("62;"), std::string::npos) << "the answer shows as text";
  std::string run = FileText(saved);
  EXPECT_NE(run.find(":u"), std::string::npos) << "the key typed with the answer was lost: " << run;
  unlink(saved.c_str());
  rmdir(folder.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TerminalAnswer,
    testing::Values(AnswerCase{"Kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", kKitty},
                    AnswerCase{"Sixel", "\x1b[?63;1;2;4;6;9c", kSixel},
                    AnswerCase{"SixelCellSizeAsked", "\x1b[6;20;10t\x1b[4;1200;2000t\x1b[?63;4c",
                               kSixel, false},
                    AnswerCase{"SixelAreaSizeAsked", "\x1b[4;1200;2000t\x1b[?63;4c", kSixel, false},
                    AnswerCase{"SixelSizeUnknownCells", "\x1b[?63;4c", kBraille, false},
                    AnswerCase{"NeitherCells", "\x1b[?62;22c", kBraille},
                    AnswerCase{"SilentCells", nullptr, kBraille}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

struct ModeCase {
  const char* mode;
  const char* drawn;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.mode; }

class PictureMode : public testing::TestWithParam<ModeCase> {};

// Ctrl-Z takes the picture off and gives the terminal back; fg draws it
// again. A terminal too small for the picture at 1x still gets a picture
// (shrunk), never cells, and a new one at each size.
TEST_P(PictureMode, FollowsStopsAndResizes) {
  const ModeCase& c = GetParam();
  PtyChild child(PictureTerminal({"--terminal-mode", c.mode}));
  ASSERT_TRUE(child.WaitFor(c.drawn, 0, kStartMs)) << child.Errors();

  size_t beforeStop = child.Output().size();
  child.Type("\x1a");
  ASSERT_TRUE(child.WaitForState('T', kEndMs));
  EXPECT_TRUE(child.WaitFor(kLeaveAlternateScreen, beforeStop, kEndMs));
  if (std::string(c.mode) == "kitty") {
    EXPECT_TRUE(child.WaitFor(kKittyRemoval, beforeStop, kEndMs));
  }
  size_t beforeContinue = child.Output().size();
  child.Signal(SIGCONT);
  EXPECT_TRUE(child.WaitFor(c.drawn, beforeContinue, kEndMs)) << "not drawn again after fg";

  size_t beforeShrink = child.Output().size();
  child.Resize(20, 60, 10, 20);  // 600 x 400 pixels: the picture shrunk
  size_t shrunk = beforeShrink;
  if (std::string(c.mode) == "kitty") {
    // The old picture goes first: kitty keeps what a clear misses.
    EXPECT_TRUE(child.WaitFor(kKittyRemoval, beforeShrink, kEndMs)) << "the old picture stays";
    shrunk = child.Output().find(kKittyRemoval, beforeShrink);
  }
  EXPECT_TRUE(child.WaitFor(c.drawn, shrunk, kEndMs)) << "no picture on a small terminal";
  // Pictures drawn on for a few more frames, and no cells among them.
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_TRUE(child.WaitForOutput(child.Output().size(), kEndMs));
  }
  EXPECT_EQ(child.Output().find(kBraille, beforeShrink), std::string::npos) << "cells on a small terminal";
  size_t beforeGrow = child.Output().size();
  child.Resize(60, 200, 10, 20);
  EXPECT_TRUE(child.WaitFor(c.drawn, beforeGrow, kEndMs)) << "no picture once large again";

  child.Type("\x1b");
  Outcome ending = child.Wait(kEndMs);
  EXPECT_TRUE(ending.status == 0);
  const std::string& out = child.Output();
  EXPECT_GT(out.rfind("FPS: "), out.rfind(kLeaveAlternateScreen));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureMode,
                         testing::Values(ModeCase{"sixel", kSixel}, ModeCase{"kitty", kKitty}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return info.param.mode; });

}  // namespace
