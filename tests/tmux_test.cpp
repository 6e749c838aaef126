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

#include "on_path.h"

namespace {

// tmux on a socket of its own, with one window running a command.
class Tmux {
 public:
  explicit Tmux(const std::string& command) {
    socket_ = "particles-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
    Run("new-session -d -x 80 -y 24 " + Quoted(command));
  }
  ~Tmux() { Run("kill-server"); }

  // What the pane shows now: its text, or with `-e` its colours too.
  std::string Capture(const std::string& options = "") { return Run("capture-pane -p " + options); }
  void SendKeys(const std::string& keys) { Run("send-keys " + keys); }

 private:
  static std::string Quoted(const std::string& text) { return "'" + text + "'"; }

  std::string Run(const std::string& arguments) {
    std::string command = "tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      std::array<char, 4096> chunk;
      size_t got;
      while ((got = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        output.append(chunk.data(), got);
      }
      pclose(pipe);
    }
    return output;
  }

  static inline int count_ = 0;
  std::string socket_;
};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Program(const std::string& term, const std::string& more) {
  return "env TERM=" + term + " LANG=C.UTF-8 " + PARTICLES_BINARY +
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
    GTEST_SKIP() << "tmux is not installed";
  }
  Tmux tmux(Program(GetParam(), ""));
  bool drawn = false;
  for (int look = 0; look < 40; ++look) {
    Pause(100);
    std::string screen = tmux.Capture();
    EXPECT_EQ(screen.find("$<"), std::string::npos) << "padding shown:\n" << screen;
    drawn = drawn || HasBraille(screen);
  }
  EXPECT_TRUE(drawn) << "no cells drawn";
  tmux.SendKeys("Escape");
  Pause(1000);
  std::vector<std::string> lines = NonBlankLines(tmux.Capture());
  ASSERT_EQ(lines.size(), 1u) << tmux.Capture();
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("FPS: [0-9]+ *"))) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Tmux, PaddedTerminal, testing::Values("vt100", "vt102"));

// The Linux console's fonts have no braille: solid blocks there, in any
// locale.
TEST(Tmux, LinuxConsoleGetsBlocks) {
  if (!OnPath("tmux")) {
    GTEST_SKIP() << "tmux is not installed";
  }
  Tmux tmux(Program("linux", ""));
  bool blocks = false;
  for (int look = 0; look < 20 && !blocks; ++look) {
    Pause(100);
    EXPECT_FALSE(HasBraille(tmux.Capture())) << "braille on the Linux console";
    // A lit block is a blank on a coloured, not black, background.
    std::string colours = tmux.Capture("-e");
    blocks = std::regex_search(colours, std::regex("\x1b\\[[0-9;]*(4[1-7]|10[0-7])m"));
  }
  EXPECT_TRUE(blocks) << "no coloured blocks drawn";
  tmux.SendKeys("Escape");
}

}  // namespace
