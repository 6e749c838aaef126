// What the terminal sends the program besides keys, tried on a pseudo-
// terminal that the test answers for: keys typed ahead while it asks its
// questions at start, answers that come late, in pieces or cut in two,
// and answers that claim absurd sizes.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <regex>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "support/files.h"
#include "support/pty_child.h"

namespace {

constexpr int kStartMs = kPtyStartMs;
constexpr int kEndMs = kPtyEndMs;
constexpr char kAskAttributes[] = "\x1b[c";
constexpr char kEnterAlternateScreen[] = "\x1b[?1049h";
// xterm's answer to Device Attributes: 36 bytes.
constexpr char kXtermAttributes[] = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

std::vector<std::string> PacedRun(std::vector<std::string> more) {
  std::vector<std::string> args = {"--display", "terminal", "--fps", "60", "--seed", "1"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The keys of a saved run, as FRAME:KEY items.
std::vector<std::pair<long long, std::string>> SavedKeys(const std::string& path) {
  std::string line = FileText(path);
  std::vector<std::pair<long long, std::string>> keys;
  std::regex item("([0-9]+):(#?[0-9A-Za-z]+)");
  for (auto at = std::sregex_iterator(line.begin(), line.end(), item); at != std::sregex_iterator(); ++at) {
    keys.emplace_back(std::stoll((*at)[1]), (*at)[2]);
  }
  return keys;
}

// Keys typed while the program waits for the answers are read after it,
// each once and in order, one a frame; those beyond what the key buffer
// holds are dropped.
TEST(TerminalInput, KeysTypedAheadAreReadOnceInOrderAndBounded) {
  std::string folder = TemporaryFolder();
  std::string saved = folder + "/run.txt";
  PtyChild child({.args = PacedRun({"--save-run", saved})});
  ASSERT_TRUE(child.WaitFor(kAskAttributes, 0, kStartMs)) << child.Errors();
  std::string typed;
  while (typed.size() < 300) {
    typed += "0123456789";
  }
  child.Type(typed + "\x1b[?62;22c");
  ASSERT_TRUE(child.WaitFor(kEnterAlternateScreen, 0, kStartMs));
  child.Pump(1500);  // 90 frames: time to read them all, and more if they came again
  // An Esc that finds the key buffer still full (a loaded machine runs
  // fewer frames) is dropped as the others were: another one follows.
  for (int tries = 0; tries < 30 && child.Running(); ++tries) {
    child.Type("\x1b");
    child.WaitForEnd(1000);
  }
  Outcome ending = child.Wait(kEndMs);
  ASSERT_TRUE(ending.status == 0) << child.Errors();
  auto keys = SavedKeys(saved);
  ASSERT_EQ(keys.size(), KeyBuffer::kCapacity + 1) << FileText(saved);
  for (size_t i = 0; i < KeyBuffer::kCapacity; ++i) {
    EXPECT_EQ(keys[i].second, std::string(1, typed[i])) << "key " << i;
    EXPECT_EQ(keys[i].first, keys[0].first + static_cast<long long>(i)) << "one a frame";
  }
  EXPECT_EQ(keys.back().second, "Esc");
  unlink(saved.c_str());
  rmdir(folder.c_str());
}

struct LateCase {
  const char* name;
  const char* first;  // typed as soon as the question shows
  const char* late;   // typed once the program has stopped waiting
  bool byteByByte;
};

void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }

class LateAnswer : public testing::TestWithParam<LateCase> {};

// In the screensaver mode any key ends the run: an answer that comes after
// the program stopped waiting for it must not, however it comes. A key
// typed afterwards still does.
TEST_P(LateAnswer, NeverBecomesKeys) {
  const LateCase& c = GetParam();
  PtyChild child({.args = PacedRun({"--screensaver"})});
  ASSERT_TRUE(child.WaitFor(kAskAttributes, 0, kStartMs)) << child.Errors();
  child.Type(c.first);
  // The screen taken: the program has stopped waiting for the answers.
  ASSERT_TRUE(child.WaitFor(kEnterAlternateScreen, 0, kStartMs)) << "the program still waits";
  std::string late = c.late;
  for (size_t at = 0; at < late.size(); at += c.byteByByte ? 1 : late.size()) {
    child.Type(late.substr(at, c.byteByByte ? 1 : late.size()));
    child.Pump(c.byteByByte ? 5 : 0);
  }
  // Read, and drawn on after it: had it been a key, the run would have ended.
  ASSERT_TRUE(child.WaitUntilRead(kEndMs));
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(child.WaitForOutput(child.Output().size(), kEndMs)) << "the drawing stopped";
  }
  ASSERT_TRUE(child.Running()) << "the answer ended the run as a key would";
  child.Type("x");
  Outcome ending = child.Wait(kEndMs);
  EXPECT_TRUE(ending.status == 0);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalInput, LateAnswer,
    testing::Values(
        LateCase{"Whole", "", kXtermAttributes, false},
        LateCase{"ByteByByte", "", kXtermAttributes, true},
        LateCase{"EveryAnswer", "",
                 "\x1b_Gi=31;OK\x1b\\\x1b[?2;0;1000;1000S\x1b[6;20;10t\x1b[?63;4c", true},
        LateCase{"OperatingSystemCommand", "", "\x1b]11;rgb:0000/0000/0000\x1b\\\x1b[?62;22c", false},
        LateCase{"OperatingSystemCommandBell", "", "\x1b]11;rgb:0000/0000/0000\x07\x1b[?62;22c", true},
        // The reading stopped just after an answer's Esc, or in its middle.
        LateCase{"CutAfterEscape", "\x1b", "[?62;22c", false},
        LateCase{"CutInTheMiddle", "\x1b[?64;1;2", ";6;9;15;16;17;18;21;22;28c", true}),
    [](const testing::TestParamInfo<LateCase>& info) { return info.param.name; });

// Ctrl-Z while the program waits for the answers stops it with the
// terminal given back as it was: the modes put back, and nothing written
// but the questions (its screen is taken only with the first picture).
// After fg it goes on, and the answer still counts as one.
TEST(TerminalInput, CtrlZWhileAskingLeavesTheTerminalAsItWas) {
  PtyChild child({.args = PacedRun({})});
  ASSERT_TRUE(child.WaitFor(kAskAttributes, 0, kStartMs)) << child.Errors();
  child.Type("\x1a");
  ASSERT_TRUE(child.WaitForState('T', kEndMs)) << "Ctrl-Z did not stop the program";
  child.WaitForQuiet(100, kEndMs);  // all it wrote before it stopped
  termios modes = child.Modes();
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  const std::string& out = child.Output();
  EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos) << "the screen was taken or left";
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "the screen was cleared";
  size_t continued = child.Output().size();
  child.Signal(SIGCONT);
  ASSERT_TRUE(child.WaitForState('S', kEndMs) || child.WaitForState('R', kEndMs));
  child.Type("\x1b[?62;22c");
  ASSERT_TRUE(child.WaitFor(kEnterAlternateScreen, 0, kStartMs));
  EXPECT_EQ(child.Output().find("62;22c", continued), std::string::npos) << "the answer was echoed";
  child.WaitForOutput(child.Output().size(), kEndMs);
  child.Type("\x1b");
  Outcome ending = child.Wait(kEndMs);
  EXPECT_TRUE(ending.status == 0);
}

// A run that ends before the terminal answered waits a moment for the
// answer, so that it does not land on the shell as typed text.
TEST(TerminalInput, AnAnswerAfterAShortRunDoesNotReachTheShell) {
  PtyChild child({.args = PacedRun({"--frames", "5"})});
  ASSERT_TRUE(child.WaitFor(kAskAttributes, 0, kStartMs)) << child.Errors();
  // As soon as the program stopped waiting for the answers, near the run's
  // end (5 frames, then a wait for answers still to come).
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndMs);
  while (AskingModes(child.Modes()) && std::chrono::steady_clock::now() < deadline) {
    child.Pump(1);
  }
  child.Type(kXtermAttributes);
  Outcome ending = child.Wait(kEndMs);
  ASSERT_TRUE(ending.status == 0) << child.Errors();
  EXPECT_EQ(child.UnreadInput(), "");
}

struct SizeCase {
  const char* name;
  int cellWidth, cellHeight;  // what the kernel says (0: asked instead)
  const char* answer;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class AbsurdSize : public testing::TestWithParam<SizeCase> {};

// Sizes no terminal has are bounded: the picture is no larger than the
// largest screens show, memory stays moderate, and the run ends as usual.
TEST_P(AbsurdSize, IsBoundedAndTheRunGoesOn) {
  const SizeCase& c = GetParam();
  PtyChild child({.args = PacedRun({"--terminal-mode", "sixel"}), .rows = 24, .cols = 80,
                  .cellWidth = c.cellWidth, .cellHeight = c.cellHeight});
  ASSERT_TRUE(child.WaitFor(kAskAttributes, 0, kStartMs)) << child.Errors();
  child.Type(c.answer);
  ASSERT_TRUE(child.WaitFor("\x1bP0;1;0q", 0, kStartMs)) << child.Errors();
  child.WaitForOutput(child.Output().size(), kEndMs);
  child.Type("\x1b");
  Outcome ending = child.Wait(kEndMs);
  EXPECT_TRUE(ending.status == 0) << child.Errors();
  EXPECT_LT(ending.maxRssKiB, 1024 * 1024) << "a picture larger than any screen";
  EXPECT_NE(child.Modes().c_lflag & ECHO, 0u) << "the terminal left without echo";
}

INSTANTIATE_TEST_SUITE_P(
    TerminalInput, AbsurdSize,
    testing::Values(SizeCase{"AnsweredCell", 0, 0, "\x1b[6;2000;1000t\x1b[?63;4c"},
                    SizeCase{"AnsweredArea", 0, 0, "\x1b[4;65535;65535t\x1b[?63;4c"},
                    SizeCase{"PastThirtyOneBits", 0, 0, "\x1b[6;4294967296;99999999999t\x1b[?63;4c"},
                    SizeCase{"KernelCell", 819, 2730, "\x1b[?63;4c"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

}  // namespace
