#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "support/engine_fixture.h"
#include "platform/output/png_file.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/png_pixels.h"
#include "support/wait.h"

namespace {

// The screen as a PNG shows it, one 0xRRGGBB per pixel: the whole screen.
std::vector<uint32_t> ScreenPng(const std::string& path) {
  PngPixels png = ReadPng(path);
  EXPECT_EQ(png.width, kScreenWidth) << path;
  EXPECT_EQ(png.height, kScreenHeight) << path;
  return png.rgb;
}

// The same run made in this process, through the palette.
std::vector<uint32_t> ScreenOf(uint32_t seed, int frames, std::vector<ScriptedKey> keys = {}) {
  Engine e(seed);
  e.s.platform.screen.trace = nullptr;
  e.s.run.script = std::move(keys);
  e.s.run.frameLimit = frames;
  while (StepFrame(e.s) == StopReason::None) {
  }
  std::vector<uint32_t> pixels;
  for (auto& row : e.s.platform.screen.pixels) {
    for (uint8_t index : row) {
      pixels.push_back(kPaletteRgb[index]);
    }
  }
  return pixels;
}

const std::regex kFpsLine("FPS: [0-9]+\n");

}  // namespace

TEST(CommandLine, BadArgumentsGetOneLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},          {"--seed"},           {"--seed", "-1"},      {"--seed", "4294967296"},
      {"--seed", "12x"},    {"--frames", "0"},    {"--frames", "1e3"},   {"--keys", "5"},
      {"--keys", "0:s"},    {"--keys", "3:ab"},   {"--keys", "3:#256"},  {"--display", "vga"},
      {"--fps", "0"},       {"--dump"},           {"--dump", ""},        {"headless"},
      {"--seed", "1\n2"},   {"--bad\noption"},    {"--keys", "1:\x01\n"},
      {"--frames", "9223372036854775808"},        {"--replay", "/nonexistent/run.txt"},
      {"--replay", "/dev/null", "--replay", "/dev/null"},
      {"--record", "run.png"},    {"--dump", "--seed", "7"}, {"-hx"},
  };
  for (const auto& args : cases) {
    Outcome run = RunProgram(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_TRUE(run.out.empty()) << args[0];
    ASSERT_FALSE(run.err.empty()) << args[0];
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // exactly one line
    EXPECT_NE(run.err.find(args[0].substr(0, 5)), std::string::npos) << run.err;
  }
}

TEST(CommandLine, HelpAndVersionSayWhatTheyAre) {
  Outcome help = RunProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* told : {"--frames", "Alt+Enter", "--fps 60", "FPS: 75", "end in .gif"}) {
    EXPECT_NE(help.out.find(told), std::string::npos) << told;
  }
  Outcome version = RunProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "particles " PARTICLES_VERSION "\n");
  // The short forms, as GNU programs have them.
  EXPECT_EQ(RunProgram({"-h"}).out, help.out);
  EXPECT_EQ(RunProgram({"-V"}).out, version.out);
  EXPECT_EQ(RunProgram({"-hV"}).out, help.out);
}

// A reader that went away ends the program as it ends `yes | head`: by
// SIGPIPE, with no message.
TEST(CommandLine, AClosedPipeEndsTheRunSilentlyBySigpipe) {
  Outcome outcome = RunChild({.args = {"--display", "headless", "--seed", "1", "--frames", "10"},
                              .prepare = [] {
                                int ends[2];
                                if (pipe(ends) == 0) {
                                  close(ends[0]);
                                  dup2(ends[1], STDOUT_FILENO);
                                }
                                signal(SIGPIPE, SIG_DFL);
                              }});
  EXPECT_EQ(outcome.signal, SIGPIPE);
  EXPECT_EQ(outcome.err, "");
}

TEST(CommandLine, WithoutADisplayTheFirstPixelEndsTheRun) {
  // No graphical session and no terminal: no display opens.
  std::string folder = TemporaryFolder();
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  Outcome run = RunProgram({"--seed", "1", "--dump", folder + "/never.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_NE(run.err.find("display"), std::string::npos);
  EXPECT_FALSE(FileExists(folder + "/never.png"));
}

TEST(CommandLine, AHeadlessRunReportsItsFrameRateAndDumpsItsScreen) {
  struct Case {
    uint32_t seed;
    int frames;
    std::string keys;
    std::vector<ScriptedKey> script;
  };
  const Case cases[] = {
      {1, 1, "", {}},
      {7, 250, "", {}},
      {4242, 400, "40:s,40:f,90:u,91:a,200:s,200:a,201:#0,202:#102",
       {{40, 's'}, {40, 'f'}, {90, 'u'}, {91, 'a'}, {200, 's'}, {200, 'a'}, {201, 0}, {202, 'f'}}},
  };
  std::string folder = TemporaryFolder();
  for (const Case& c : cases) {
    std::string png = folder + "/screen.png";
    std::vector<std::string> args{"--display", "headless", "--seed", std::to_string(c.seed),
                                  "--frames", std::to_string(c.frames), "--dump", png};
    if (!c.keys.empty()) {
      args.insert(args.end(), {"--keys", c.keys});
    }
    Outcome run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::regex_match(run.out, kFpsLine)) << run.out;
    EXPECT_EQ(ScreenPng(png), ScreenOf(c.seed, c.frames, c.script)) << c.seed;
  }
}

TEST(CommandLine, EscEndsTheRunBeforeTheFrameLimit) {
  std::string folder = TemporaryFolder();
  Outcome escaped = RunProgram({"--display", "headless", "--seed", "3", "--frames", "1000",
                                "--keys", "60:Esc", "--dump", folder + "/a.png"});
  EXPECT_EQ(escaped.status, 0);
  EXPECT_EQ(ScreenPng(folder + "/a.png"), ScreenOf(3, 60));
}

TEST(CommandLine, TheSameSeedGivesTheSameScreenAndTheClockSeedsDiffer) {
  std::string folder = TemporaryFolder();
  auto run = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args{"--display", "headless", "--frames", "120", "--dump",
                                  folder + "/" + name};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunProgram(args).status, 0);
    return ScreenPng(folder + "/" + name);
  };
  EXPECT_EQ(run("a.png", {"--seed", "99"}), run("b.png", {"--seed", "99"}));
  EXPECT_NE(run("c.png", {}), run("d.png", {}));
}

TEST(CommandLine, AnUnwritableDumpIsAnErrorBeforeTheRunAndLeavesNothing) {
  std::string folder = TemporaryFolder();
  for (const std::string& target :
       {folder + "/missing/x.png", folder, std::string("/proc/x.png")}) {
    Outcome run = RunProgram({"--display", "headless", "--frames", "5", "--dump", target});
    EXPECT_EQ(run.status, 3) << target;
    EXPECT_TRUE(run.out.empty()) << target;  // nothing ran
    EXPECT_NE(run.err.find(target), std::string::npos) << run.err;
  }
  // The folder is as empty as it was: rmdir fails on any file left behind.
  EXPECT_EQ(rmdir(folder.c_str()), 0);
}

// The run ends as after Esc (report printed, files written), and then the
// program dies by the signal, so that its caller sees why it ended: a
// shell script stops, a shell's loop ends.
// A file name in a message keeps to one line: its control characters are
// shown as \xNN.
TEST(CommandLine, AFileNameInAMessageIsShownEscaped) {
  std::string folder = TemporaryFolder();
  Outcome run = RunProgram({"--dump", folder + "/no\nsuch\x1b[2J/x.png"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "particles: cannot write " + folder +
                         "/no\\x0Asuch\\x1B[2J/x.png: No such file or directory\n");
  rmdir(folder.c_str());
}

TEST(CommandLine, SignalsEndTheRunLikeEscThenKillTheProgram) {
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(number));
    std::string folder = TemporaryFolder();
    ChildProcess run({.args = {"--display", "headless", "--fps", "200", "--dump", folder + "/s.png",
                               "--save-run", folder + "/run.txt"}});
    ASSERT_TRUE(run.WaitUntilCatching(number));
    run.Signal(number);
    Outcome outcome = run.Wait();
    EXPECT_EQ(outcome.signal, number) << "status " << outcome.status;
    EXPECT_FALSE(outcome.core) << "a clean end leaves no core";
    EXPECT_TRUE(std::regex_match(outcome.out, kFpsLine)) << outcome.out;
    EXPECT_EQ(ScreenPng(folder + "/s.png").size(), size_t{kScreenWidth * kScreenHeight});
    EXPECT_TRUE(std::regex_match(FileText(folder + "/run.txt"),
                                 std::regex("--seed [0-9]+ --frames [0-9]+\n")));
  }
}

// The pace holds from the first frame: 3 frames at 1 a second span two
// whole seconds, which the run's own figure shows as 1 (were frames 1 and
// 2 back to back, one second, and 3). A loaded machine only makes the run
// longer and the figure smaller.
TEST(CommandLine, ThePaceHoldsFromTheFirstFrame) {
  Outcome outcome = RunProgram({"--display", "headless", "--fps", "1", "--frames", "3"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::smatch figure;
  ASSERT_TRUE(std::regex_match(outcome.out, figure, std::regex("FPS: ([0-9]+)\n"))) << outcome.out;
  EXPECT_LE(std::stoi(figure[1]), 1) << "the first frames ran faster than the pace";
}

// A paced run stopped for a while (Ctrl-Z, a sleeping laptop) goes on at
// its pace when continued, without a burst of frames to make up for the
// time it lost: its 60 frames at 50 a second take 1.2 s of running, however
// long it was stopped. A run that caught up would end as soon as it is
// continued. (A loaded machine only makes the run longer.)
TEST(CommandLine, APacedRunStoppedAndContinuedDoesNotCatchUp) {
  using Clock = std::chrono::steady_clock;
  auto started = Clock::now();
  ChildProcess run({.args = {"--display", "headless", "--fps", "50", "--frames", "60"}});
  ASSERT_TRUE(run.WaitUntilCatching(SIGINT));
  // Not waits for anything: the stop comes in the run's first half, and
  // lasts longer than the whole run.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.Signal(SIGSTOP);
  auto stopped = Clock::now();
  ASSERT_TRUE(WaitUntil([&] { return ProcessState(run.Pid()) == 'T'; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto continued = Clock::now();
  run.Signal(SIGCONT);
  Outcome outcome = run.Wait();
  auto running = Clock::now() - started - (continued - stopped);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_GE(running, std::chrono::milliseconds(1100))
      << "60 frames at 50 a second ran in "
      << std::chrono::duration_cast<std::chrono::milliseconds>(running).count() << " ms";
}
