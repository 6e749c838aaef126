// The terminal display, tried as a user meets it: the program on a
// pseudo-terminal, keys typed, signals sent, the window resized and closed,
// and the terminal's modes and last output read back afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "terminal/pty_child.h"

namespace {

// What xterm-256color's terminfo says for these, which the program gets
// from curses.
constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr char kEsc[] = "\x1b";

constexpr int kStartMs = 10000;  // generous: sanitizer builds start slowly
constexpr int kEndMs = 5000;

std::vector<std::string> PacedRun(std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--display", "terminal", "--fps", "60", "--seed", "1"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Braille patterns, U+2800 to U+28FF, are E2 A0..A3 xx in UTF-8.
size_t CountBraille(const std::string& text, size_t from) {
  size_t count = 0;
  for (size_t i = from; i + 2 < text.size(); ++i) {
    auto lead = static_cast<unsigned char>(text[i]);
    auto next = static_cast<unsigned char>(text[i + 1]);
    count += lead == 0xE2 && next >= 0xA0 && next <= 0xA3;
  }
  return count;
}

// The program has taken the terminal and drawn some of the picture.
void WaitForPicture(PtyChild& child) {
  ASSERT_TRUE(child.WaitFor(kEnterAlternateScreen, 0, kStartMs)) << child.Errors();
  for (int waited = 0; CountBraille(child.Output(), 0) == 0 && waited < kStartMs; waited += 20) {
    child.Pump(20);
  }
  ASSERT_GT(CountBraille(child.Output(), 0), 0u) << "no braille cells drawn";
}

bool ModesRestored(const termios& modes) {
  return (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ICANON) != 0 &&
         (modes.c_lflag & ISIG) != 0;
}

// After the last time the program took the terminal, it gave it back:
// the main screen again, and the cursor shown.
void ExpectTerminalGivenBack(PtyChild& child) {
  const std::string& out = child.Output();
  size_t entered = out.rfind(kEnterAlternateScreen);
  ASSERT_NE(entered, std::string::npos);
  size_t left = out.find(kLeaveAlternateScreen, entered);
  EXPECT_NE(left, std::string::npos) << "still on the alternate screen";
  EXPECT_NE(out.find(kShowCursor, entered), std::string::npos) << "cursor left hidden";
  EXPECT_TRUE(ModesRestored(child.Modes())) << "echo, canonical input or signals still off";
}

void ExpectFpsLineAfterRestore(PtyChild& child) {
  const std::string& out = child.Output();
  size_t fps = out.rfind("FPS: ");
  ASSERT_NE(fps, std::string::npos) << "no FPS line";
  EXPECT_GT(fps, out.rfind(kLeaveAlternateScreen)) << "FPS written before the screen was left";
  EXPECT_GT(fps, out.rfind(kShowCursor));
}

PtyEnding EndWithEsc(PtyChild& child) {
  child.Type(kEsc);
  return child.Wait(kEndMs);
}

TEST(TerminalDisplay, EscEndsTheRunPromptlyAndRestoresTheTerminal) {
  PtyChild child({.args = PacedRun()});
  WaitForPicture(child);
  auto typed = std::chrono::steady_clock::now();
  PtyEnding ending = EndWithEsc(child);
  auto took = std::chrono::steady_clock::now() - typed;
  ASSERT_FALSE(ending.timedOut);
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.status, 0);
  // curses waits a whole second after an Esc by default; the program asks
  // for a tenth of that.
  EXPECT_LT(took, std::chrono::milliseconds(800));
  ExpectTerminalGivenBack(child);
  ExpectFpsLineAfterRestore(child);
}

// The sequences a terminal sends for extended keys, those curses knows
// (xterm's application mode) and others it does not: none of them is Esc.
TEST(TerminalDisplay, ExtendedKeysDoNotEndTheRun) {
  const char* const kSequences[] = {
      "\x1bOA",   "\x1bOB",   "\x1bOC",    "\x1bOD",    // arrows
      "\x1bOH",   "\x1bOF",   "\x1b[5~",   "\x1b[6~",   // Home End PgUp PgDn
      "\x1b[2~",  "\x1b[3~",  "\x1bOP",    "\x1b[15~",  // Insert Delete F1 F5
      "\x1b[24~", "\x1b[A",   "\x1b[1;9C", "\x1bOZ",    // F12, then unknown ones
      // a terminal's answers to the questions at start, come late
      "\x1b[?62;4c", "\x1b[6;20;10t", "\x1b_Gi=31;OK\x1b\\",
  };
  PtyChild child({.args = PacedRun()});
  WaitForPicture(child);
  for (const char* sequence : kSequences) {
    child.Type(sequence);
    child.Pump(40);
    ASSERT_TRUE(child.Running()) << "ended by the sequence ESC" << (sequence + 1);
  }
  child.Pump(300);  // longer than the Esc delay
  ASSERT_TRUE(child.Running());
  PtyEnding ending = EndWithEsc(child);
  EXPECT_TRUE(ending.exited && ending.status == 0);
}

// Snow alone falls and keeps the picture changing; "s" stops it (the
// picture then stands still, and nothing at all is written), and "s"
// again starts it.
TEST(TerminalDisplay, SnowKeyStopsAndRestartsTheSnow) {
  PtyChild child({.args = PacedRun({"--keys", "1:f,2:u,3:a"})});
  WaitForPicture(child);
  child.Pump(300);
  EXPECT_GT(child.Pump(500), 0u) << "falling snow drew nothing";
  child.Type("s");
  child.Pump(300);
  EXPECT_EQ(child.Pump(600), 0u) << "a still picture was written again";
  child.Type("s");
  EXPECT_GT(child.Pump(500), 0u) << "the snow did not come back";
  PtyEnding ending = EndWithEsc(child);
  EXPECT_TRUE(ending.exited && ending.status == 0);
}

struct SignalCase {
  const char* name;
  const char* typed;  // typed at the terminal, or
  int sent;           // sent to the program
  int status;         // the exit status, or -1 for "dies of the signal"
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SignalEnding : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalEnding, EndsTheRunWithTheTerminalRestored) {
  const SignalCase& c = GetParam();
  PtyChild child({.args = PacedRun()});
  WaitForPicture(child);
  if (c.typed != nullptr) {
    child.Type(c.typed);
  } else {
    child.Signal(c.sent);
  }
  PtyEnding ending = child.Wait(kEndMs);
  ASSERT_FALSE(ending.timedOut);
  if (c.status >= 0) {
    // A clean end, then death by the signal, as the shell expects.
    EXPECT_FALSE(ending.exited);
    EXPECT_EQ(128 + ending.signal, c.status);
    ExpectFpsLineAfterRestore(child);
  } else {
    // A crash ends it abnormally, through the default action or through a
    // sanitizer's report.
    EXPECT_FALSE(ending.exited && ending.status == 0);
    EXPECT_TRUE(ending.exited || ending.signal == c.sent) << "died of " << ending.signal;
  }
  ExpectTerminalGivenBack(child);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalDisplay, SignalEnding,
    testing::Values(SignalCase{"CtrlC", "\x03", 0, 130}, SignalCase{"Term", nullptr, SIGTERM, 143},
                    SignalCase{"Hup", nullptr, SIGHUP, 129},
                    SignalCase{"CtrlBackslash", "\x1c", SIGQUIT, -1},
                    SignalCase{"Segv", nullptr, SIGSEGV, -1},
                    SignalCase{"Abort", nullptr, SIGABRT, -1}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST(TerminalDisplay, CtrlZGivesTheTerminalBackAndContinuingTakesItAgain) {
  PtyChild child({.args = PacedRun()});
  WaitForPicture(child);
  size_t beforeStop = child.Output().size();
  child.Type("\x1a");
  ASSERT_TRUE(child.WaitForState('T', kEndMs)) << "Ctrl-Z did not stop the program";
  child.Pump(50);
  EXPECT_NE(child.Output().find(kLeaveAlternateScreen, beforeStop), std::string::npos);
  EXPECT_NE(child.Output().find(kShowCursor, beforeStop), std::string::npos);
  EXPECT_TRUE(ModesRestored(child.Modes())) << "stopped with the terminal still taken";

  size_t beforeContinue = child.Output().size();
  child.Signal(SIGCONT);
  ASSERT_TRUE(child.WaitFor(kEnterAlternateScreen, beforeContinue, kEndMs));
  child.Pump(200);
  EXPECT_EQ(child.Modes().c_lflag & (ECHO | ICANON), 0u) << "terminal not taken again";
  EXPECT_GT(child.Pump(300), 0u) << "the animation did not go on";
  PtyEnding ending = EndWithEsc(child);  // keys work again
  EXPECT_TRUE(ending.exited && ending.status == 0);
  ExpectTerminalGivenBack(child);
  // Taken again without leaving the alternate screen once more (which
  // would move the main screen's cursor back to where the run began), and
  // with the cursor hidden again.
  const std::string& out = child.Output();
  size_t reentered = out.find(kEnterAlternateScreen, beforeContinue);
  size_t left = out.find(kLeaveAlternateScreen, beforeContinue);
  EXPECT_LT(reentered, left);
  EXPECT_LT(out.find(kHideCursor, reentered), left);
}

TEST(TerminalDisplay, ResizingToAnySizeKeepsItRunning) {
  struct Size {
    int rows, cols;
  };
  const Size kSizes[] = {{1, 1}, {60, 200}, {2, 3}, {0, 0}, {5, 120}, {40, 10}, {24, 80}};
  PtyChild child({.args = PacedRun()});
  WaitForPicture(child);
  for (Size size : kSizes) {
    child.Resize(size.rows, size.cols);
    child.Pump(150);
    ASSERT_TRUE(child.Running()) << "ended at " << size.rows << "x" << size.cols;
  }
  // Back at a usual size, the picture is drawn again in full.
  size_t before = child.Output().size();
  child.Pump(200);
  EXPECT_GT(CountBraille(child.Output(), before), 0u);
  PtyEnding ending = EndWithEsc(child);
  EXPECT_TRUE(ending.exited && ending.status == 0);
}

// Closed with a shell that passes the hang-up on, the program ends as
// SIGHUP asks; alone, it finds the terminal gone by itself.
TEST(TerminalDisplay, ClosingTheTerminalEndsTheRunAtOnce) {
  for (bool signalled : {true, false}) {
    SCOPED_TRACE(signalled ? "SIGHUP passed on" : "no SIGHUP");
    PtyChild child({.args = PacedRun(), .shellPassesOnHangUp = signalled});
    WaitForPicture(child);
    child.HangUp();
    PtyEnding ending = child.Wait(3000);
    ASSERT_FALSE(ending.timedOut) << "still running on a closed terminal";
    // SIGHUP: a clean end, then death by it; else a lost display.
    EXPECT_EQ(ending.exited, !signalled);
    EXPECT_EQ(signalled ? ending.signal : ending.status, signalled ? SIGHUP : 1);
    if (!signalled) {
      EXPECT_NE(child.Errors().find("the terminal hung up"), std::string::npos) << child.Errors();
    }
    // Nothing more was written to the terminal: no FPS line tried on it.
    EXPECT_EQ(child.Errors().find("cannot write"), std::string::npos) << child.Errors();
  }
}

// 10^5 keys at once: the program reads one a frame while the rest wait in
// the terminal, not in the program's memory; an Esc after them ends it.
TEST(TerminalDisplay, KeyFloodKeepsMemoryBoundedAndEscStillEnds) {
  std::vector<std::string> unpaced = {"--display", "terminal", "--seed", "1"};
  PtyChild quiet({.args = unpaced});
  WaitForPicture(quiet);
  PtyEnding baseline = EndWithEsc(quiet);
  ASSERT_TRUE(baseline.exited && baseline.status == 0);

  PtyChild flooded({.args = unpaced});
  WaitForPicture(flooded);
  std::string flood(100000, 'x');
  for (size_t i = 0; i < flood.size(); i += 1000) {
    flood.replace(i, 3, "\x1bOA");  // an arrow now and then
  }
  flooded.Type(flood);
  ASSERT_TRUE(flooded.Running());
  flooded.Type(kEsc);
  PtyEnding ending = flooded.Wait(60000);
  ASSERT_FALSE(ending.timedOut) << "the Esc after the flood did not end the run";
  EXPECT_TRUE(ending.exited && ending.status == 0);
  EXPECT_LT(ending.maxRssKiB - baseline.maxRssKiB, 4096) << "memory grew with the keys";
}

struct BlockedCase {
  const char* name;
  bool xoff;     // Ctrl-S typed, else nothing reads the terminal
  bool escape;   // Esc typed, else SIGTERM sent
  int status;    // 128 + N for death by signal N after the clean end
  bool resize = false;  // the window resized meanwhile: a new layout
  bool early = false;   // Ctrl-S typed as the program asks its questions
};

void PrintTo(const BlockedCase& c, std::ostream* out) { *out << c.name; }

class BlockedOutput : public testing::TestWithParam<BlockedCase> {};

// A terminal that takes nothing more holds neither the animation nor its
// end: the run ends within a bounded time. Output stopped by Ctrl-S is
// started again at the end, so the terminal is given back, the FPS line
// last.
TEST_P(BlockedOutput, EndsTheRunAnyway) {
  const BlockedCase& c = GetParam();
  PtyChild child({.args = PacedRun()});
  if (c.early) {
    ASSERT_TRUE(child.WaitFor("\x1b[c", 0, kStartMs)) << child.Errors();
    child.Type("\x13\x1b[?62;22c");
  } else {
    WaitForPicture(child);
  }
  if (c.xoff && !c.early) {
    child.Type("\x13");
  } else if (!c.xoff) {
    child.StopReading();
  }
  // Long enough for the terminal's buffer to fill with pictures.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  if (c.resize) {
    child.Resize(30, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_TRUE(child.Running());
  if (c.escape) {
    child.Type(kEsc);
  } else {
    child.Signal(SIGTERM);
  }
  PtyEnding ending = child.Wait(8000);
  ASSERT_FALSE(ending.timedOut) << "the end waited for the terminal";
  EXPECT_EQ(ending.exited ? ending.status : 128 + ending.signal, c.status);
  EXPECT_TRUE(ModesRestored(child.Modes()));
  if (c.xoff) {
    ExpectFpsLineAfterRestore(child);
  }
}

INSTANTIATE_TEST_SUITE_P(
    TerminalDisplay, BlockedOutput,
    testing::Values(BlockedCase{"CtrlSThenEsc", true, true, 0},
                    BlockedCase{"CtrlSThenTerm", true, false, 143},
                    BlockedCase{"UnreadThenEsc", false, true, 0},
                    BlockedCase{"UnreadThenTerm", false, false, 143},
                    BlockedCase{"CtrlSResizeThenEsc", true, true, 0, true},
                    BlockedCase{"CtrlSResizeThenTerm", true, false, 143, true},
                    BlockedCase{"UnreadResizeThenTerm", false, false, 143, true},
                    BlockedCase{"CtrlSAtStartThenEsc", true, true, 0, false, true},
                    BlockedCase{"CtrlSAtStartResizeThenTerm", true, false, 143, true, true}),
    [](const testing::TestParamInfo<BlockedCase>& info) { return info.param.name; });

struct RefusalCase {
  const char* name;
  PtySetup setup;
  const char* why;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class TerminalRefusal : public testing::TestWithParam<RefusalCase> {};

// Where there is no real terminal the display does not open, and says why;
// the first pixel then ends the program with status 1.
TEST_P(TerminalRefusal, SaysWhyItDoesNotOpen) {
  PtySetup setup = GetParam().setup;
  setup.args = PacedRun({"--frames", "10"});
  PtyChild child(setup);
  PtyEnding ending = child.Wait(kEndMs);
  ASSERT_FALSE(ending.timedOut);
  EXPECT_TRUE(ending.exited);
  EXPECT_EQ(ending.status, 1);
  EXPECT_NE(child.Errors().find("display did not open: "), std::string::npos) << child.Errors();
  EXPECT_NE(child.Errors().find(GetParam().why), std::string::npos) << child.Errors();
  EXPECT_EQ(child.Output().find(kEnterAlternateScreen), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalDisplay, TerminalRefusal,
    testing::Values(
        RefusalCase{"StdinNotATerminal", {.args = {}, .stdinTerminal = false}, "stdin is not a terminal"},
        RefusalCase{"StdoutNotATerminal", {.args = {}, .stdoutTerminal = false}, "stdout is not a terminal"},
        RefusalCase{"NoTerm", {.args = {}, .env = {"LANG=C.UTF-8"}}, "TERM is not set"},
        RefusalCase{"DumbTerm", {.args = {}, .env = {"TERM=dumb"}}, "TERM is dumb"},
        RefusalCase{"UnknownTerm", {.args = {}, .env = {"TERM=no-such-terminal"}}, "'no-such-terminal'"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
