// A recording or a saved run that cannot be written, and one that is cut
// short: a clear error or a complete file, never a partial one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <regex>
#include <thread>

#include "support/recording_check.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/wait.h"

namespace {

bool IsCharacterDevice(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Runs the program with its files limited to `bytes` (`ulimit -f`), with
// SIGXFSZ at its default action, which kills: the program must take the
// limit as a full disk.
Outcome RunWithFileLimit(const std::vector<std::string>& args, rlim_t bytes) {
  return RunChild({.args = args, .prepare = [bytes] {
                rlimit limited{};
                getrlimit(RLIMIT_FSIZE, &limited);
                limited.rlim_cur = bytes;
                setrlimit(RLIMIT_FSIZE, &limited);
                std::signal(SIGXFSZ, SIG_DFL);
              }});
}

}  // namespace

TEST(RecordingFailure, UnwritableTargetStopsBeforeTheRun) {
  std::string folder = TemporaryFolder();
  // A recording's name ends in .gif: its folder goes by such a name.
  ASSERT_EQ(mkdir((folder + "/dir.gif").c_str(), 0755), 0);
  for (const char* option : {"--record", "--save-run"}) {
    bool gif = std::string(option) == "--record";
    const std::vector<std::string> targets = {
        folder + OutputName(option, "/missing/run.out"),  // no such folder
        gif ? folder + "/dir.gif" : folder,                // a folder
        OutputName(option, "/sys/run.out"),                // a folder nobody may write, root included
    };
    for (const std::string& target : targets) {
      SCOPED_TRACE(std::string(option) + " " + target);
      Outcome outcome =
          RunProgram({"--display", "headless", "--frames", "5", option, target});
      EXPECT_EQ(outcome.status, 3);
      EXPECT_NE(outcome.err.find("cannot write " + target + ": "), std::string::npos)
          << outcome.err;
      EXPECT_EQ(outcome.out, "") << "the run must not start";
    }
  }
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"dir.gif"}));
}

// A device is written into as it is: one that takes nothing (/dev/full)
// is an error once written, and stays the device.
TEST(RecordingFailure, ADeviceThatTakesNothingIsAnErrorAndStaysADevice) {
  std::string folder = TemporaryFolder();
  ASSERT_EQ(symlink("/dev/full", (folder + "/full.gif").c_str()), 0);
  for (const char* option : {"--record", "--save-run", "--dump"}) {
    std::string target = std::string(option) == "--record" ? folder + "/full.gif" : "/dev/full";
    SCOPED_TRACE(std::string(option) + " " + target);
    Outcome outcome = RunProgram({"--display", "headless", "--frames", "5", option, target});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.err.find("cannot write " + target + ": " + std::strerror(ENOSPC)), std::string::npos)
        << outcome.err;
  }
  EXPECT_TRUE(IsCharacterDevice("/dev/full"));
  for (const std::string& name : FolderEntries("/dev")) {
    EXPECT_NE(name.rfind("full.", 0), 0u) << "left behind: /dev/" << name;
  }
}

// The disk fills during the run: the recording stops, the run goes on to
// its end, and the failure is reported with status 3 and nothing left.
// The saved run, small enough to fit, is still written.
TEST(RecordingFailure, DiskFullDuringTheRunLeavesNoFile) {
  std::string folder = TemporaryFolder();
  std::string gif = folder + "/run.gif";
  Outcome outcome = RunWithFileLimit({"--display", "headless", "--seed", "1", "--frames", "400",
                                      "--record", gif, "--save-run", folder + "/run.txt"},
                                     64 * 1024);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_NE(outcome.err.find("cannot write " + gif + ": File too large"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.out.find("FPS: "), std::string::npos) << "the run goes on to its end";
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"run.txt"});
  EXPECT_EQ(FileText(folder + "/run.txt"), "--seed 1 --frames 400\n");
}

// Each output alone on a disk with room for a few hundred bytes (the
// program's messages fit, no picture does, and a saved run of many keys
// does not): the write fails, with the file named and nothing left.
TEST(RecordingFailure, EveryOutputOnAFullDiskFailsCleanly) {
  std::string keys;
  for (int frame = 1; frame <= 60; ++frame) {
    keys += frame > 1 ? "," : "";
    keys += std::to_string(frame);
    keys += ":x";
  }
  for (const char* option : {"--dump", "--record", "--save-run"}) {
    SCOPED_TRACE(option);
    std::string folder = TemporaryFolder();
    std::string target = folder + "/" + OutputName(option, "out");
    Outcome outcome = RunWithFileLimit({"--display", "headless", "--seed", "1", "--frames", "80",
                                        "--keys", keys, option, target},
                                       256);
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.err.find("cannot write " + target + ": File too large"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{});
  }
}

// Ctrl-C ends the run at the end of a frame; the recording is complete and
// ends on that frame, which the saved run names.
TEST(RecordingFailure, InterruptedRunLeavesACompleteRecording) {
  std::string folder = TemporaryFolder();
  std::string gif = folder + "/run.gif";
  std::string saved = folder + "/run.txt";
  ChildProcess run({.args = {"--display", "headless", "--seed", "8", "--fps", "200", "--record",
                             gif, "--save-run", saved}});
  // Interrupted past its tenth frame: ten frames take some 10 KiB.
  ASSERT_TRUE(run.WaitUntilCatching(SIGINT));
  ASSERT_TRUE(WaitUntil([&] { return LargestOpenFileIn(run.Pid(), folder) > 12 * 1024; }))
      << "the recording did not grow";
  run.Signal(SIGINT);
  Outcome outcome = run.Wait();
  EXPECT_EQ(outcome.status, 130);
  EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"run.gif", "run.txt"}));
  std::smatch match;
  std::string line = FileText(saved);
  ASSERT_TRUE(std::regex_match(line, match, std::regex("--seed 8 --frames ([0-9]+)\n"))) << line;
  int frames = std::stoi(match[1]);
  EXPECT_GT(frames, 10);
  // 2 frames at 200 a second are 1/100 s: a picture every other due frame.
  EXPECT_EQ(ExpectRecordingMatches(gif, 8, frames, 2, {}, false), frames / 2 + frames % 2);
}
