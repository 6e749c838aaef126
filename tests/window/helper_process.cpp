/*
 * Forks and execs a command in a process group of its own, then either leaves it running or sees
 * it through to its end. Both ways share one launch function. A command left running is tracked by
 * the pid in the object, which the stop resets; the run-to-end path keeps its pid local and
 * collects output through a pipe.
 */
#include "window/helper_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "on_path.h"

bool HelperProcess::Installed(const std::string& name) {
  return OnPath(name);
}

namespace {

// Forks; the child gets `output` (or /dev/null) as stdout and stderr.
pid_t Launch(const HelperProcess::Setup& setup, int output) {
  std::vector<char*> argv;
  for (const std::string& argument : setup.argv) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) {
    return pid;
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setpgid(0, 0);  // its own group, so that Stop ends what it starts too
  int quiet = open("/dev/null", O_RDWR);
  dup2(quiet, 0);
  dup2(output >= 0 ? output : quiet, 1);
  dup2(output >= 0 ? output : quiet, 2);
  for (const std::string& variable : setup.environment) {
    putenv(const_cast<char*>(variable.c_str()));
  }
  // Groups go first and the user last: after setuid the process no longer has the privilege to
  // change its groups.
  if (setup.user != 0 && (setgroups(0, nullptr) != 0 || setgid(setup.group) != 0 ||
                          setuid(setup.user) != 0)) {
    _exit(126);
  }
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

void HelperProcess::Start(const Setup& setup) { pid_ = Launch(setup, -1); }

bool HelperProcess::Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

void HelperProcess::Stop() {
  if (pid_ <= 0) {
    return;
  }
  kill(-pid_, SIGTERM);
  for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Sent even when the leader has already ended, for members of the group that outlasted SIGTERM.
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int HelperProcess::Run(const Setup& setup, std::string& out, int seconds) {
  int pipes[2];
  if (pipe(pipes) != 0) {
    return -1;
  }
  pid_t pid = Launch(setup, pipes[1]);
  close(pipes[1]);
  // With a blocking read, a silent child would hold the loop past its deadline.
  fcntl(pipes[0], F_SETFL, O_NONBLOCK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  pid_t ended = 0;
  char buffer[4096];
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    ssize_t got = read(pipes[0], buffer, sizeof buffer);
    if (got > 0) {
      out.append(buffer, static_cast<size_t>(got));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Picks up what was written between the last read and the exit.
  for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<size_t>(got));
  }
  close(pipes[0]);
  if (ended == 0) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  // A child ended by SIGTERM (15) gives 128 + 15 = 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
