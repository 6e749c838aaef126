#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Another real program a test needs beside its X server (a window manager,
// xscreensaver), started with its output thrown away and ended with the
// test. It never outlives a test that crashed.
class HelperProcess {
 public:
  struct Setup {
    std::vector<std::string> argv;
    std::vector<std::string> environment;  // NAME=VALUE, added to the test's
    uid_t user = 0;                        // 0: as the test runs
    gid_t group = 0;
  };

  HelperProcess() = default;
  ~HelperProcess() { Stop(); }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // True when `name` is a program on the PATH.
  static bool Installed(const std::string& name);

  void Start(const Setup& setup);
  bool Running();
  // Ends it with SIGTERM, then SIGKILL after a second, and waits.
  void Stop();

  // Runs a program to its end (within `seconds`), its output in `out`;
  // gives its exit status, -1 after a timeout.
  static int Run(const Setup& setup, std::string& out, int seconds);

 private:
  pid_t pid_ = -1;
};
