/*
 * Runs a command as a child process whose stdout and stderr go to two temporary files, which are
 * read back once it has ended. The constructor forks; after that, polling, waiting and destruction
 * share the raw status and the ended flag, so that the child is reaped once and not signalled
 * afterwards.
 */
#include "window/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "run_program.h"

WindowProgram::WindowProgram(const std::string& display, const std::vector<std::string>& args)
    : WindowProgram(display, [&] {
        std::vector<std::string> command{PARTICLES_BINARY};
        command.insert(command.end(), args.begin(), args.end());
        return command;
      }(), {}) {}

WindowProgram::WindowProgram(const std::string& display, const std::vector<std::string>& command,
                             const std::vector<std::string>& environment) {
  // mkstemp replaces the X's in place, so the members then hold the real file names.
  outPath_ = "/tmp/window_out.XXXXXX";
  errPath_ = "/tmp/window_err.XXXXXX";
  int out = mkstemp(outPath_.data());
  int err = mkstemp(errPath_.data());
  // Everything the child needs is made before the fork: the test process
  // has other threads, and only async-signal-safe calls may follow it.
  std::string displaySetting = "DISPLAY=" + display;
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> env;
  // Drops the inherited DISPLAY (the prefix is 8 characters), so that the one added below is not a
  // duplicate.
  for (char** setting = environ; *setting != nullptr; ++setting) {
    if (std::string_view(*setting).substr(0, 8) != "DISPLAY=") {
      env.push_back(*setting);
    }
  }
  env.push_back(displaySetting.data());
  for (const std::string& setting : environment) {
    env.push_back(const_cast<char*>(setting.c_str()));
  }
  env.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that crashed
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // execve does not search the PATH, so the command's first word must be a path.
    execve(argv[0], argv.data(), env.data());
    _exit(127);
  }
  close(out);
  close(err);
}

WindowProgram::~WindowProgram() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(outPath_.c_str());
  unlink(errPath_.c_str());
}

bool WindowProgram::Running() {
  // waitpid reports an ended child just once; the flag remembers it for later calls.
  if (!ended_ && waitpid(pid_, &rawStatus_, WNOHANG) == pid_) {
    ended_ = true;
  }
  return !ended_;
}

long WindowProgram::ResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      // From "VmRSS:    5120 kB", stol skips the blanks and stops before the unit, giving 5120.
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

WindowProgram::Outcome WindowProgram::Wait(std::chrono::milliseconds limit) {
  auto start = std::chrono::steady_clock::now();
  while (Running() && std::chrono::steady_clock::now() - start < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Outcome outcome;
  outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // A limit of 0 skips the sleeping loop, so a child still running is killed at once.
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &rawStatus_, 0);
    ended_ = true;
  }
  outcome.status = WIFEXITED(rawStatus_) ? WEXITSTATUS(rawStatus_) : 128 + WTERMSIG(rawStatus_);
  // Read after the child is reaped, so its own writes are all in the files.
  outcome.out = ProgramRun::Slurp(outPath_);
  outcome.err = ProgramRun::Slurp(errPath_);
  return outcome;
}
