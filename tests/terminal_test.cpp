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

#include "support/files.h"
#include "support/pty_child.h"

namespace {

// What xterm-256color's terminfo says for these, which the program gets
// from curses.
constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr char kEsc[] = "\x1b";

constexpr int kStartMs = kPtyStartMs;
constexpr int kEndMs = kPtyEndMs;

std::vector<std::string> PacedRun(std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--display", "terminal", "--fps", "60", "--seed", "1"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The program has taken the terminal and drawn some of the picture.
void WaitForPicture(PtyChild& child) {
  ASSERT_TRUE(child.WaitFor(kEnterAlternateScreen, 0, kStartMs)) << child.Errors();
  ASSERT_TRUE(child.WaitFor("\xE2\xA0", 0, kStartMs)) << "no braille cells drawn";
}

// The program read what was typed and went on drawing after it, without
// giving the terminal back: had it ended, it would have by now.
void ExpectDrawingOn(PtyChild& child) {
  ASSERT_TRUE(child.WaitUntilRead(kEndMs)) << "what was typed is not read";
  size_t from = child.Output().size();
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(child.WaitForOutput(child.Output().size(), kEndMs)) << "the drawing stopped";
  }
  ASSERT_EQ(child.Output().find(kLeaveAlternateScreen, from), std::string::npos) << "it ended";
  ASSERT_TRUE(child.Running());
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

Outcome EndWithEsc(PtyChild& child) {
  child.Type(kEsc);
  return child.Wait(kEndMs);
}

// (curses waits a whole second after an Esc by default; the program asks
// for a tenth of that: bench/promptness.sh measures how soon it ends.)
TEST(TerminalDisplay, EscEndsTheRunAndRestoresTheTerminal) {
  PtyChild child({.args = PacedRun()});
  WaitForPicture(child);
  Outcome ending = EndWithEsc(child);
  ASSERT_FALSE(ending.timedOut);
  EXPECT_EQ(ending.signal, 0);
  EXPECT_EQ(ending.status, 0);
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
    SCOPED_TRACE(sequence + 1);
    child.Type(sequence);
    ASSERT_NO_FATAL_FAILURE(ExpectDrawingOn(child));
  }
  // A lone Esc is told from a sequence by time: curses takes it for one
  // after the Esc delay (a tenth of a second), so this look is a time,
  // longer than that.
  child.Pump(300);
  ASSERT_TRUE(child.Running());
  Outcome ending = EndWithEsc(child);
  EXPECT_TRUE(ending.status == 0);
}

// Snow alone falls and keeps the picture changing; "s" stops it (the
// picture then stands still, and nothing at all is written), and "s"
// again starts it.
TEST(TerminalDisplay, SnowKeyStopsAndRestartsTheSnow) {
  PtyChild child({.args = PacedRun({"--keys", "1:f,2:u,3:a"})});
  WaitForPicture(child);
  EXPECT_TRUE(child.WaitForOutput(child.Output().size(), kEndMs)) << "falling snow drew nothing";
  child.Type("s");
  ASSERT_TRUE(child.WaitUntilRead(kEndMs));
  // Once the last moving frame is out, nothing more: not in a long quiet
  // spell, nor in the look after it.
  EXPECT_TRUE(child.WaitForQuiet(300, kEndMs)) << "a still picture was written again";
  EXPECT_EQ(child.Pump(600), 0u) << "a still picture was written again";
  child.Type("s");
  EXPECT_TRUE(child.WaitForOutput(child.Output().size(), kEndMs)) << "the snow did not come back";
  Outcome ending = EndWithEsc(child);
  EXPECT_TRUE(ending.status == 0);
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
  Outcome ending = child.Wait(kEndMs);
  ASSERT_FALSE(ending.timedOut);
  if (c.status >= 0) {
    // A clean end, then death by the signal, as the shell expects.
    EXPECT_NE(ending.signal, 0);
    EXPECT_EQ(128 + ending.signal, c.status);
    ExpectFpsLineAfterRestore(child);
  } else {
    // A crash ends it abnormally, through the default action or through a
    // sanitizer's report.
    EXPECT_NE(ending.status, 0);
    EXPECT_TRUE(ending.signal == 0 || ending.signal == c.sent) << "died of " << ending.signal;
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
  EXPECT_TRUE(child.WaitFor(kLeaveAlternateScreen, beforeStop, kEndMs));
  EXPECT_TRUE(child.WaitFor(kShowCursor, beforeStop, kEndMs));
  EXPECT_TRUE(ModesRestored(child.Modes())) << "stopped with the terminal still taken";

  size_t beforeContinue = child.Output().size();
  child.Signal(SIGCONT);
  ASSERT_TRUE(child.WaitFor(kEnterAlternateScreen, beforeContinue, kEndMs));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndMs);
  while ((child.Modes().c_lflag & (ECHO | ICANON)) != 0 &&
         std::chrono::steady_clock::now() < deadline) {
    child.Pump(10);
  }
  EXPECT_EQ(child.Modes().c_lflag & (ECHO | ICANON), 0u) << "terminal not taken again";
  EXPECT_TRUE(child.WaitForOutput(child.Output().size(), kEndMs)) << "the animation did not go on";
  Outcome ending = EndWithEsc(child);  // keys work again
  EXPECT_TRUE(ending.status == 0);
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
    // At some sizes nothing is drawn: this look is a time, in which a
    // program that fails on the size ends.
    child.Pump(150);
    ASSERT_TRUE(child.Running()) << "ended at " << size.rows << "x" << size.cols;
  }
  // Back at a usual size, the picture is drawn again in full.
  size_t before = child.Output().size();
  EXPECT_TRUE(child.WaitFor("\xE2\xA0", before, kEndMs)) << "no braille cells drawn";
  Outcome ending = EndWithEsc(child);
  EXPECT_TRUE(ending.status == 0);
}

// However large the terminal says it is at the start, the program starts
// on it in the memory a usual terminal takes (the picture is bounded, and
// so is what curses keeps), beyond the 32767 cells curses can count too.
TEST(TerminalDisplay, AnyStartingSizeStartsInBoundedMemory) {
  PtyChild usual({.args = PacedRun()});
  WaitForPicture(usual);
  Outcome baseline = EndWithEsc(usual);
  ASSERT_TRUE(baseline.status == 0);
  struct Size {
    int rows, cols;
  };
  for (Size size : {Size{2000, 2000}, Size{40000, 40000}, Size{65535, 65535}}) {
    SCOPED_TRACE(testing::Message() << size.rows << "x" << size.cols);
    PtyChild child({.args = PacedRun(), .rows = size.rows, .cols = size.cols});
    WaitForPicture(child);
    Outcome ending = EndWithEsc(child);
    ASSERT_FALSE(ending.timedOut);
    EXPECT_TRUE(ending.status == 0) << child.Errors();
    EXPECT_LT(ending.maxRssKiB - baseline.maxRssKiB, 65536) << "memory grew with the size";
  }
}

// An output onto the terminal the animation is drawn on would vanish with
// the picture: refused once the terminal is known to be the display, the
// terminal given back.
TEST(TerminalDisplay, AnOutputOntoTheTerminalDrawnOnIsRefused) {
  for (const char* target : {"/dev/stdout", "/dev/tty"}) {
    SCOPED_TRACE(target);
    PtyChild child({.args = PacedRun({"--frames", "10", "--save-run", target})});
    Outcome ending = child.Wait(kEndMs);
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.status, 3);
    EXPECT_NE(child.Errors().find(std::string(target) + ": it is the terminal the animation is drawn on"),
              std::string::npos)
        << child.Errors();
    EXPECT_EQ(child.Output().find("--seed 1 --frames"), std::string::npos) << "the saved run was drawn";
    EXPECT_TRUE(ModesRestored(child.Modes()));
  }
}

// Closed with a shell that passes the hang-up on, the program ends as
// SIGHUP asks; alone, it finds the terminal gone by itself.
TEST(TerminalDisplay, ClosingTheTerminalEndsTheRunAtOnce) {
  for (bool signalled : {true, false}) {
    SCOPED_TRACE(signalled ? "SIGHUP passed on" : "no SIGHUP");
    PtyChild child({.args = PacedRun(), .shellPassesOnHangUp = signalled});
    WaitForPicture(child);
    child.HangUp();
    Outcome ending = child.Wait(kEndMs);
    ASSERT_FALSE(ending.timedOut) << "still running on a closed terminal";
    // SIGHUP: a clean end, then death by it; else a lost display.
    EXPECT_EQ(ending.signal, signalled ? SIGHUP : 0);
    EXPECT_EQ(ending.status, signalled ? 128 + SIGHUP : 1);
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
  Outcome baseline = EndWithEsc(quiet);
  ASSERT_TRUE(baseline.status == 0);

  PtyChild flooded({.args = unpaced});
  WaitForPicture(flooded);
  std::string flood(100000, 'x');
  for (size_t i = 0; i < flood.size(); i += 1000) {
    flood.replace(i, 3, "\x1bOA");  // an arrow now and then
  }
  flooded.Type(flood);
  ASSERT_TRUE(flooded.Running());
  flooded.Type(kEsc);
  Outcome ending = flooded.Wait(60000);
  ASSERT_FALSE(ending.timedOut) << "the Esc after the flood did not end the run";
  EXPECT_TRUE(ending.status == 0);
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
  if (c.xoff) {
    // Stopped, the terminal passes nothing on: a long quiet spell, while
    // the program draws on into its own buffer.
    ASSERT_TRUE(child.WaitForQuiet(500, kStartMs)) << "Ctrl-S did not stop the output";
  } else {
    ASSERT_TRUE(child.WaitUntilUnreadFull(kStartMs)) << "the terminal's buffer did not fill";
  }
  if (c.resize) {
    child.Resize(30, 100);
    // Not a wait for anything: the time a blocked program has to take the
    // new size before it is asked to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_TRUE(child.Running());
  if (c.escape) {
    child.Type(kEsc);
  } else {
    child.Signal(SIGTERM);
  }
  Outcome ending = child.Wait(kEndMs);
  ASSERT_FALSE(ending.timedOut) << "the end waited for the terminal";
  EXPECT_EQ(ending.status, c.status);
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
  Outcome ending = child.Wait(kEndMs);
  ASSERT_FALSE(ending.timedOut);
  EXPECT_EQ(ending.signal, 0);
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

namespace {

// In a desktop session whose window cannot open (its display gone, or
// named wrongly), the run falls back to the terminal, but first says why
// there is no window, on standard error.
TEST(TerminalDisplay, AWindowThatCannotOpenSaysWhyBeforeTheTerminalTakesOver) {
  std::string runtime = TemporaryFolder("no_compositor");
  for (const char* session : {"WAYLAND_DISPLAY=no-such-compositor", "DISPLAY=:65000"}) {
    SCOPED_TRACE(session);
    PtySetup setup{.args = {"--fps", "60", "--seed", "1", "--frames", "10"},
                   .env = {"TERM=xterm-256color", "LANG=C.UTF-8", session, "XDG_RUNTIME_DIR=" + runtime}};
    PtyChild child(setup);
    Outcome ending = child.Wait(kEndMs);
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.status, 0) << child.Errors();
    EXPECT_EQ(child.Errors().rfind("particles: cannot open the window", 0), 0u) << child.Errors();
    EXPECT_NE(child.Errors().find("; drawing in the terminal instead\n"), std::string::npos) << child.Errors();
    EXPECT_NE(child.Output().find(kEnterAlternateScreen), std::string::npos) << "the terminal was not taken";
  }
}

}  // namespace
