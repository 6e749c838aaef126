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
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "run_program.h"

namespace {

const std::regex kFpsLine("FPS: [0-9]+\n");

// Whether a child of `parent` has its handler for `number` in place.
bool ProgramCatches(pid_t parent, int number) {
  std::string children = ProgramRun::Slurp("/proc/" + std::to_string(parent) + "/task/" +
                                           std::to_string(parent) + "/children");
  std::istringstream pids(children);
  for (pid_t pid; pids >> pid;) {
    if (ProgramRun::WaitUntilCatching(pid, number, std::chrono::seconds(0))) {
      return true;
    }
  }
  return false;
}

struct ScriptEnding {
  std::string out;
  int signal = 0;  // the signal that ended bash, or 0
};

// Runs `script` with bash in a process group of its own, and after a while
// sends SIGINT to the whole group, as Ctrl-C on a terminal does.
ScriptEnding InterruptScript(const std::string& script) {
  std::string out = TemporaryFolder() + "/out";
  pid_t shell = fork();
  if (shell == 0) {
    setpgid(0, 0);
    int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDOUT_FILENO);
    int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(shell, shell);
  // Once a run has ended and the program (this one or the loop's next)
  // catches the signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int waited = 0; waited < 30000 && !ProgramCatches(shell, SIGINT); waited += 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(-shell, SIGINT);
  int raw = 0;
  for (int waited = 0; waitpid(shell, &raw, WNOHANG) == 0; waited += 10) {
    if (waited == 20000) {
      kill(-shell, SIGKILL);  // the loop did not stop: the test fails below
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {ProgramRun::Slurp(out), WIFSIGNALED(raw) ? WTERMSIG(raw) : 0};
}

}  // namespace

TEST(Ending, CtrlCStopsTheCallingScript) {
  const std::string program = std::string(PARTICLES_BINARY) + " --display headless --fps 200";
  const std::string scripts[] = {
      program + "; echo went on",
      "while true; do " + program + " --frames 20; done; echo went on",
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    ScriptEnding ending = InterruptScript(script);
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
    ProgramRun run({"--display", "headless", "--fps", "200"}, "/tmp",
                   [&] { signal(c.ignored, SIG_IGN); });
    ASSERT_TRUE(run.WaitUntilCatching(c.ending));
    run.Signal(c.ignored);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.Signal(c.ending);
    Outcome outcome = run.Wait(std::chrono::seconds(10));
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
    Outcome outcome = ProgramRun(args, "/tmp", [] {
                        int full = open("/dev/full", O_WRONLY);
                        dup2(full, STDOUT_FILENO);
                      }).Wait();
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.err, "particles: cannot write standard output: No space left on device\n");
  }
}

namespace {

// A detached tmux session of its own (a private server), with one pane
// 100 x 30 running `command`.
class TmuxPane {
 public:
  explicit TmuxPane(const std::string& command) {
    static int sessions = 0;
    tmux_ = "tmux -L particles-ending-" + std::to_string(getpid()) + "-" +
            std::to_string(++sessions) + " ";
    folder_ = TemporaryFolder();
    std::ofstream(folder_ + "/run.sh") << command << "\n";
    started_ = Run("-f /dev/null new-session -d -x 100 -y 30 'sh " + folder_ + "/run.sh'");
  }
  ~TmuxPane() { Run("kill-server 2>/dev/null"); }

  bool started() const { return started_; }
  void Type(const std::string& keys) { Run("send-keys " + keys); }
  std::string Screen() {
    Run("capture-pane -p > " + folder_ + "/pane.txt 2>/dev/null");
    return ProgramRun::Slurp(folder_ + "/pane.txt");
  }
  // Waits up to 20 s for `text` on the screen; returns the screen.
  std::string WaitFor(const std::string& text) {
    std::string screen = Screen();
    for (int waited = 0; waited < 20000 && screen.find(text) == std::string::npos; waited += 50) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      screen = Screen();
    }
    return screen;
  }
  pid_t ShellPid() {
    Run("display -p '#{pane_pid}' > " + folder_ + "/pid.txt");
    return std::atoi(ProgramRun::Slurp(folder_ + "/pid.txt").c_str());
  }

 private:
  bool Run(const std::string& arguments) { return std::system((tmux_ + arguments).c_str()) == 0; }

  std::string tmux_;
  std::string folder_;
  bool started_ = false;
};

}  // namespace

// A file error found as the run ends is told once the terminal is given
// back: written while the animation's alternate screen is up, it would
// vanish with it.
TEST(Ending, MessagesOfATerminalRunShowAfterItEnds) {
  std::string folder = TemporaryFolder();
  std::string gif = folder + "/run.gif";
  // A file-size limit of one block: the recording cannot be written.
  TmuxPane tmux("trap '' XFSZ; ulimit -f 1; " + std::string(PARTICLES_BINARY) +
                 " --display terminal --seed 1 --fps 100 --frames 60 --record " + gif +
                 "; echo status $?; echo all done; sleep 60");
  ASSERT_TRUE(tmux.started());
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
  struct Case {
    const char* keys;
    int status;
  };
  for (const Case& c : {Case{"C-c", 130}, Case{"'C-\\'", 131}}) {
    SCOPED_TRACE(c.keys);
    std::string saved = TemporaryFolder() + "/run.txt";
    TmuxPane tmux("exec bash --norc --noprofile -i");
    ASSERT_TRUE(tmux.started());
    pid_t shell = tmux.ShellPid();
    std::string command = std::string(PARTICLES_BINARY) + " --display terminal --seed 1 --fps 60";
    tmux.Type(std::string(1, '\'').append(command).append(" --save-run " + saved + "' Enter"));
    for (int waited = 0; waited < 20000 && !ProgramCatches(shell, SIGINT); waited += 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the display opens
    tmux.Type(c.keys);
    tmux.WaitFor("FPS: ");
    tmux.Type("'echo status $?' Enter");
    std::string pane = tmux.WaitFor("status 1");
    EXPECT_NE(pane.find("status " + std::to_string(c.status)), std::string::npos) << pane;
    EXPECT_NE(pane.find("FPS: "), std::string::npos) << pane;
    EXPECT_TRUE(std::regex_match(ProgramRun::Slurp(saved),
                                 std::regex("--seed 1 --frames [0-9]+\\n")));
  }
}
