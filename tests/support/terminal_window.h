#pragma once
// A real terminal emulator (xterm, kitty) on a private X server, running
// the program as a user would from its shell. The program's output is
// also logged on the way, through script(1), so that a test can read both
// the bytes and the picture the emulator made of them.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/x_session.h"
#include "support/xvfb_server.h"

class TerminalWindow {
 public:
  TerminalWindow() = default;
  ~TerminalWindow();
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;

  // Starts the emulator `command` (its arguments up to the one that takes
  // the command to run, such as xterm's -e) on a new server, titled
  // `title`, running the program with `args`; waits for its window.
  bool Start(std::vector<std::string> command, const std::string& title,
             const std::vector<std::string>& args, const std::vector<std::string>& env,
             std::string& error);

  // The program's pid, once it runs (0 before).
  pid_t ProgramPid();
  // The bytes the program wrote so far.
  std::string Log() const;
  // Waits until the log holds `text`, at most `limit`.
  bool WaitForLog(const std::string& text, std::chrono::milliseconds limit);

  // The window's picture, read from the screen.
  XSession::Picture Capture();
  // The same with nothing more reaching the terminal meanwhile.
  XSession::Picture CaptureStopped();
  void TypeEscape();
  // Makes the window `width` x `height` pixels, as a user dragging it.
  void Resize(int width, int height);
  // What the emulator wrote to its standard error (kitty's log).
  std::string EmulatorErrors() const;
  // The program's exit status, once it has ended within `limit`; -1 if not.
  int WaitForStatus(std::chrono::milliseconds limit);

 private:
  XvfbServer server_;
  std::unique_ptr<XSession> x_;
  XWindow window_ = 0;
  std::string folder_;
  std::unique_ptr<ChildProcess> emulator_;
  pid_t script_ = 0;
  pid_t program_ = 0;
};
