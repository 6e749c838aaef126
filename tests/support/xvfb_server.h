#pragma once
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

// A private X server for a test: Xvfb on a display number it picks itself
// among the free ones, so tests can run side by side.
class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer() { Kill(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // True when an Xvfb binary is on the PATH.
  static bool Installed();

  // Starts the server with one 1920 x 1200 screen and waits until it takes
  // connections; false with `error` set. `more` goes on its command line
  // (e.g. -extension MIT-SHM, to leave an extension out).
  // `addressSpace`, when not 0, limits the server's memory (RLIMIT_AS), so
  // that it refuses what it cannot allocate.
  bool Start(std::string& error, const std::vector<std::string>& more = {}, long addressSpace = 0);
  // The same with a screen of another size: "3200x1200x24".
  bool Start(std::string& error, const std::string& screen, const std::vector<std::string>& more);

  pid_t Pid() const { return server_ ? server_->Pid() : -1; }

  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

  // Ends the server with `signal` (SIGTERM lets it clean up its lock file) and waits for it.
  void Kill(int signal = 15);

 private:
  std::unique_ptr<ChildProcess> server_;
  int ready_ = -1;  // the pipe the server tells its display number on
  std::string name_;
  friend class XephyrServer;
  bool StartProgram(const char* program, std::vector<std::string> args, std::vector<std::string> env,
                    long addressSpace, std::string& error);
};
