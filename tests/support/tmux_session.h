#pragma once
// tmux on a server of its own (a private socket), detached, with one pane
// running a command: what it shows is read back with capture-pane, keys
// are typed with send-keys. It needs the Debian package tmux.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/files.h"
#include "support/wait.h"

class TmuxSession {
 public:
  // A pane of `cols` x `rows` running `command` with sh.
  TmuxSession(const std::string& command, int cols, int rows) {
    static int sessions = 0;
    socket_ = "particles-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    folder_ = TemporaryFolder("tmux_session");
    std::ofstream(folder_ + "/run.sh") << command << "\n";
    started_ = Tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                    " 'sh " + folder_ + "/run.sh'")
                   .status == 0;
  }
  ~TmuxSession() {
    Tmux("kill-server");
    std::remove((folder_ + "/run.sh").c_str());
    rmdir(folder_.c_str());
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }
  // What the pane shows now: its text, or with `-e` its colours too.
  std::string Capture(const std::string& options = "") {
    return Tmux("capture-pane -p " + options).out;
  }
  // Keys in send-keys' words (`Escape`, `C-c`, `'text' Enter`).
  void SendKeys(const std::string& keys) { Tmux("send-keys " + keys); }
  // Waits for `text` on the pane; gives what the pane shows then.
  std::string WaitFor(const std::string& text) {
    std::string screen;
    WaitUntil([&] { return (screen = Capture()).find(text) != std::string::npos; }, kPatience,
              std::chrono::milliseconds(50));
    return screen;
  }
  // The program in the pane has taken the terminal.
  bool AlternateScreen() { return Tmux("display -p '#{alternate_on}'").out == "1\n"; }
  // The pid of the pane's shell.
  pid_t PanePid() { return std::atoi(Tmux("display -p '#{pane_pid}'").out.c_str()); }

 private:
  Outcome Tmux(const std::string& arguments) {
    // tmux passes on what it shows as UTF-8 only where the locale says so.
    return RunChild({.args = {"-c", "tmux -L " + socket_ + " -f /dev/null " + arguments},
                     .program = "sh",
                     .env = {"LANG=C.UTF-8"}});
  }

  std::string socket_;
  std::string folder_;
  bool started_ = false;
};
