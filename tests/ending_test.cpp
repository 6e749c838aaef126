// How a run ends, as its callers see it: a shell script, a shell that
// ignores signals for its background jobs, standard output that cannot be
// written, and the messages a user must read after a terminal run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support/child_process.h"
#include "support/files.h"
#include "support/tmux_session.h"
#include "support/wait.h"

namespace {

const std::regex kFpsLine("FPS: [0-9]+\n");

// Whether a child of `parent` is the program, with its handler for
// `number` in place. A shell's child that has not yet started the program
// has the shell's handlers: a signal it takes never reaches the program.
bool ProgramCatches(pid_t parent, int number) {
  std::string children = FileText("/proc/" + std::to_string(parent) + "/task/" +
                                  std::to_string(parent) + "/children");
  std::istringstream pids(children);
  std::error_code error;
  const std::filesystem::path program = std::filesystem::canonical(PARTICLES_BINARY, error);
  for (pid_t pid; pids >> pid;) {
    std::filesystem::path running =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (running == program && ChildProcess::Catches(pid, number)) {
      return true;
    }
  }
  return false;
}

struct ScriptEnding {
  std::string out;
  int signal = 0;  // the signal that ended bash, or 0
};

// Runs `script` with bash in a process group of its own, and sends SIGINT
// to the whole group, as Ctrl-C on a terminal does: once the program runs
// with its handler in place, and when `afterARun`, once a run has ended
// too (the loop's next run then gets it).
ScriptEnding InterruptScript(const std::string& script, bool afterARun) {
  ChildProcess shell({.args = {"-c", script}, .program = "bash", .ownGroup = true});
  if (afterARun) {
    EXPECT_TRUE(WaitUntil([&] { return shell.Out().find("FPS: ") != std::string::npos; }))
        << "no run ended";
  }
  EXPECT_TRUE(WaitUntil([&] { return ProgramCatches(shell.Pid(), SIGINT); }))
      << "the program never caught SIGINT";
  kill(-shell.Pid(), SIGINT);
  // A loop that did not stop is killed: the test fails below.
  Outcome outcome = shell.Wait(kPatience);
  return {outcome.out, outcome.signal};
}

}  // namespace

TEST(Ending, CtrlCStopsTheCallingScript) {
  const std::string program = std::string(PARTICLES_BINARY) + " --display headless --fps 200";
  const std::pair<std::string, bool> scripts[] = {
      {program + "; echo went on", false},
      {"while true; do " + program + " --frames 20; done; echo went on", true},
  };
  for (const auto& [script, afterARun] : scripts) {
    SCOPED_TRACE(script);
    ScriptEnding ending = InterruptScript(script, afterARun);
    EXPECT_EQ(ending.signal, SIGINT);
    EXPECT_EQ(ending.out.find("went on"), std::string::npos) << ending.out;
    EXPECT_NE(ending.out.find("FPS: "), std::string::npos) << ending.out;
  }
}

// nohup ignores SIGHUP, a shell ignores SIGINT and SIGQUIT for its
// background jobs: such a signal must not end the run. A second signal,
// not ignored, then ends it, and the program dies by that one.
TEST(Ending, ASignalTheParentIgnoredStaysIgnored) {
  struct Case {
    int ignored;
    int ending;
  };
  const Case cases[] = {
      {SIGHUP, SIGTERM}, {SIGINT, SIGTERM}, {SIGQUIT, SIGTERM}, {SIGTERM, SIGINT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.ignored));
    ChildProcess run({.args = {"--display", "headless", "--fps", "200"},
                      .prepare = [&] { signal(c.ignored, SIG_IGN); }});
    ASSERT_TRUE(run.WaitUntilCatching(c.ending));
    run.Signal(c.ignored);
    // Dropped as it was sent, or delivered (and the run ending) before the
    // next one comes.
    ASSERT_TRUE(WaitUntil([&] { return !SignalPending(run.Pid(), c.ignored); }));
    run.Signal(c.ending);
    Outcome outcome = run.Wait();
    EXPECT_EQ(outcome.signal, c.ending) << "status " << outcome.status;
    EXPECT_TRUE(std::regex_match(outcome.out, kFpsLine)) << outcome.out;
  }
}

// A full disk behind standard output: the report is lost, which must not
// pass for success.
TEST(Ending, StandardOutputThatCannotBeWrittenIsAnError) {
  const std::vector<std::vector<std::string>> cases = {
      {"--display", "headless", "--frames", "5"},
      {"--help"},
      {"--version"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    Outcome outcome = RunChild({.args = args, .prepare = [] {
                             int full = open("/dev/full", O_WRONLY);
                             dup2(full, STDOUT_FILENO);
                           }});
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "particles: cannot write standard output: No space left on device\n");
  }
}

// A file error found as the run ends is told once the terminal is given
// back: written while the animation's alternate screen is up, it would
// vanish with it.
TEST(Ending, MessagesOfATerminalRunShowAfterItEnds) {
  if (!OnPath("tmux")) {
    GTEST_SKIP() << Missing("tmux", "tmux");
  }
  std::string folder = TemporaryFolder();
  std::string gif = folder + "/run.gif";
  // A file-size limit of one block: the recording cannot be written.
  TmuxSession tmux("trap '' XFSZ; ulimit -f 1; " + std::string(PARTICLES_BINARY) +
                 " --display terminal --seed 1 --fps 100 --frames 60 --record " + gif +
                 "; echo status $?; echo all done; sleep 60",
                 100, 30);
  ASSERT_TRUE(tmux.Started());
  std::string pane = tmux.WaitFor("all done");
  EXPECT_NE(pane.find("status 3"), std::string::npos) << pane;
  EXPECT_NE(pane.find("particles: cannot write " + gif + ": File too large"), std::string::npos)
      << pane;
  EXPECT_NE(pane.find("FPS: "), std::string::npos) << pane;
}

// Ctrl-C and Ctrl-\ typed at an interactive shell's job: the run ends
// cleanly (the report shown on the shell's screen, the saved run written)
// and the shell sees the signal's status.
TEST(Ending, CtrlCAndCtrlBackslashEndATerminalRunCleanly) {
  if (!OnPath("tmux")) {
    GTEST_SKIP() << Missing("tmux", "tmux");
  }
  struct Case {
    const char* keys;
    int status;
  };
  for (const Case& c : {Case{"C-c", 130}, Case{"'C-\\'", 131}}) {
    SCOPED_TRACE(c.keys);
    std::string saved = TemporaryFolder() + "/run.txt";
    TmuxSession tmux("exec bash --norc --noprofile -i", 100, 30);
    ASSERT_TRUE(tmux.Started());
    pid_t shell = tmux.PanePid();
    std::string command = std::string(PARTICLES_BINARY) + " --display terminal --seed 1 --fps 60";
    tmux.SendKeys(std::string(1, '\'').append(command).append(" --save-run " + saved + "' Enter"));
    ASSERT_TRUE(WaitUntil([&] { return ProgramCatches(shell, SIGINT); }));
    ASSERT_TRUE(WaitUntil([&] { return tmux.AlternateScreen(); })) << "the display did not open";
    tmux.SendKeys(c.keys);
    tmux.WaitFor("FPS: ");
    tmux.SendKeys("'echo status $?' Enter");
    std::string pane = tmux.WaitFor("status 1");
    EXPECT_NE(pane.find("status " + std::to_string(c.status)), std::string::npos) << pane;
    EXPECT_NE(pane.find("FPS: "), std::string::npos) << pane;
    EXPECT_TRUE(std::regex_match(FileText(saved),
                                 std::regex("--seed 1 --frames [0-9]+\\n")));
  }
}
