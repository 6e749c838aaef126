// The terminal display inside tmux, as a user of an old or plain terminal
// type meets it: what tmux shows is read back with capture-pane while the
// program runs and after it ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/tmux_session.h"
#include "support/wait.h"

namespace {

std::string Program(const std::string& term, const std::string& more,
                    const std::string& lang = "C.UTF-8") {
  return "env TERM=" + term + " LANG=" + lang + " " + PARTICLES_BINARY +
         " --display terminal --seed 1 --fps 30 " + more + "; sleep 600";
}

std::vector<std::string> NonBlankLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(' ') != std::string::npos) {
      lines.push_back(line);
    }
  }
  return lines;
}

bool HasBraille(const std::string& text) { return text.find("\xE2\xA0") != std::string::npos ||
                                                  text.find("\xE2\xA1") != std::string::npos ||
                                                  text.find("\xE2\xA2") != std::string::npos ||
                                                  text.find("\xE2\xA3") != std::string::npos; }

class PaddedTerminal : public testing::TestWithParam<const char*> {};

// Terminal types whose sequences carry padding ("$<5>"): none of it shows,
// and a terminal without an alternate screen is cleared at the end, with
// the FPS line alone at its bottom-left.
TEST_P(PaddedTerminal, ShowsNoPaddingAndEndsOnACleanScreen) {
  if (!OnPath("tmux")) {
    GTEST_SKIP() << Missing("tmux", "tmux");
  }
  TmuxSession tmux(Program(GetParam(), ""), 80, 24);
  // Twenty looks at the pane while it is drawn.
  bool drawn = false;
  int looks = 0;
  EXPECT_TRUE(WaitUntil([&] {
    std::string screen = tmux.Capture();
    EXPECT_EQ(screen.find("$<"), std::string::npos) << "padding shown:\n" << screen;
    drawn = drawn || HasBraille(screen);
    looks += drawn;
    return looks >= 20;
  }, kPatience, std::chrono::milliseconds(100))) << "no cells drawn";
  tmux.SendKeys("Escape");
  tmux.WaitFor("FPS: ");
  std::vector<std::string> lines = NonBlankLines(tmux.Capture());
  ASSERT_EQ(lines.size(), 1u) << tmux.Capture();
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("FPS: [0-9]+ *"))) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Tmux, PaddedTerminal, testing::Values("vt100", "vt102"));

// The Linux console's fonts have no braille: blocks there, in any locale.
// It has eight background colours but sixteen foreground ones (the bright
// half bold): a lit block is drawn in the foreground colour, and the snow
// is bright white. In UTF-8 a cell shows which of its halves is lit.
struct ConsoleCase {
  const char* lang;
  const char* block;  // what a lit cell of white snow shows, after bold white
};

void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.lang; }

class LinuxConsole : public testing::TestWithParam<ConsoleCase> {};

TEST_P(LinuxConsole, GetsBlocksInSixteenColours) {
  if (!OnPath("tmux")) {
    GTEST_SKIP() << Missing("tmux", "tmux");
  }
  const ConsoleCase& c = GetParam();
  TmuxSession tmux(Program("linux", "", c.lang), 100, 30);
  bool halves = false;
  EXPECT_TRUE(WaitUntil([&] {
    EXPECT_FALSE(HasBraille(tmux.Capture())) << "braille on the Linux console";
    std::string colours = tmux.Capture("-e");
    EXPECT_FALSE(std::regex_search(colours, std::regex("\x1b\\[[0-9;]*(4[1-7]|10[0-7])m")))
        << "a block drawn as a coloured background, which has only the dim colours";
    halves = halves || colours.find("\u2580") != std::string::npos || colours.find("\u2584") != std::string::npos;
    return std::regex_search(colours, std::regex(std::string("\x1b\\[1m\x1b\\[37m[ ]*") + c.block)) &&
           (std::string(c.lang) == "C" || halves);
  }, kPatience, std::chrono::milliseconds(100))) << "no bright white blocks drawn";
  tmux.SendKeys("Escape");
}

INSTANTIATE_TEST_SUITE_P(
    Tmux, LinuxConsole,
    testing::Values(ConsoleCase{"C", "\x0e" "0"},  // the line-drawing set's block, shifted in
                    ConsoleCase{"C.UTF-8", "(\u2580|\u2584|\u2588)"}),
    [](const testing::TestParamInfo<ConsoleCase>& info) {
      return std::string(info.param.lang) == "C" ? std::string("C") : std::string("Utf8");
    });

}  // namespace
