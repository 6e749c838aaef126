#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// The program run as a user would, on a given X display, with its output
// captured and its end timed.
class WindowProgram {
 public:
  struct Outcome {
    int status = -1;  // exit status, or 128 + signal when killed
    std::string out;
    std::string err;
    std::chrono::milliseconds took{0};  // from the call to Wait
  };

  WindowProgram(const std::string& display, const std::vector<std::string>& args);
  // Another command (its program and arguments), with `environment`
  // (NAME=VALUE) added to the test's: the Windows build under Wine.
  WindowProgram(const std::string& display, const std::vector<std::string>& command,
                const std::vector<std::string>& environment);
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();

  // Where its standard output goes, to read while it runs.
  const std::string& OutputPath() const { return outPath_; }

  // The resident memory now, from /proc, in KiB.
  long ResidentKiB() const;

  // Waits for the end; kills the run after `limit` (status then 137).
  Outcome Wait(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
  int rawStatus_ = 0;
  bool ended_ = false;
  std::string outPath_;
  std::string errPath_;
};
