#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Runs the program as a user would, with its output captured.
struct Outcome {
  int status = -1;  // exit status, or 128 + signal when killed
  int signal = 0;   // the signal that ended it, or 0 when it exited
  bool core = false;  // and it dumped core
  std::string out;
  std::string err;
};

class ProgramRun {
 public:
  // Starts the binary with `args`; stdin is /dev/null, so never a terminal.
  // `prepare` runs in the child just before the program starts (to set a
  // limit or a signal's disposition, which the program inherits).
  explicit ProgramRun(const std::vector<std::string>& args, const std::string& dir = "/tmp",
                      const std::function<void()>& prepare = {}) {
    outPath_ = dir + "/run_out.XXXXXX";
    errPath_ = dir + "/run_err.XXXXXX";
    int out = mkstemp(outPath_.data());
    int err = mkstemp(errPath_.data());
    pid_ = fork();
    if (pid_ == 0) {
      int in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv{const_cast<char*>(PARTICLES_BINARY)};
      for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
      }
      argv.push_back(nullptr);
      if (prepare) {
        prepare();
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out);
    close(err);
  }

  // A run the test gave up on (a failed assertion) does not outlive it.
  ~ProgramRun() {
    if (!waited_ && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      unlink(outPath_.c_str());
      unlink(errPath_.c_str());
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  void Signal(int number) { kill(pid_, number); }
  pid_t pid() const { return pid_; }

  // Waits until the program has its handler for `number` in place (seen in
  // /proc), so that a signal sent then is one it catches, however slowly
  // a loaded machine started it.
  bool WaitUntilCatching(int number, std::chrono::seconds limit = std::chrono::seconds(30)) {
    return WaitUntilCatching(pid_, number, limit);
  }
  static bool WaitUntilCatching(pid_t pid, int number, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::string status = Slurp("/proc/" + std::to_string(pid) + "/status");
      size_t at = status.find("SigCgt:");
      if (at != std::string::npos &&
          (std::stoull(status.substr(at + 7), nullptr, 16) >> (number - 1) & 1) != 0) {
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Waits for the end, killing the run if it takes longer than `limit`.
  Outcome Wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    Outcome outcome;
    auto deadline = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    while (waitpid(pid_, &raw, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &raw, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    waited_ = true;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    outcome.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    outcome.core = WIFSIGNALED(raw) && WCOREDUMP(raw);
    outcome.out = Slurp(outPath_);
    outcome.err = Slurp(errPath_);
    unlink(outPath_.c_str());
    unlink(errPath_.c_str());
    return outcome;
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  std::string outPath_;
  std::string errPath_;
};

inline Outcome RunProgram(const std::vector<std::string>& args) { return ProgramRun(args).Wait(); }

// A fresh empty folder for a test's files.
inline std::string TemporaryFolder() {
  std::string path = "/tmp/particles_test.XXXXXX";
  return mkdtemp(path.data());
}

// A name `option` takes for its file: a recording's ends in .gif.
inline std::string OutputName(const std::string& option, std::string name) {
  if (option != "--record") {
    return name;
  }
  return name.size() > 4 ? name.replace(name.size() - 4, 4, ".gif") : name + ".gif";
}

inline bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
