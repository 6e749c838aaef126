#pragma once
// The program run as a job on a pseudo-terminal of its own, the way a shell
// with job control runs it: a small "shell" process leads the terminal's
// session and waits, and the program runs in its own foreground process
// group (so Ctrl-Z stops it, which it would not in an orphaned group).
// The test holds the master side: it types, reads what is drawn, resizes,
// hangs up, and reads the terminal's modes after the program is gone.
#include <sys/types.h>
#include <termios.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"

// Generous limits for the program to start drawing and to end: a sanitizer
// build on a loaded machine takes seconds for either.
inline constexpr int kPtyStartMs = 60000;
inline constexpr int kPtyEndMs = 30000;

struct PtySetup {
  std::vector<std::string> args;  // after the program's name
  std::string program = PARTICLES_BINARY;
  int rows = 24;
  int cols = 80;
  // Pixels a cell, as a terminal that shows pictures tells the kernel; 0
  // where it does not.
  int cellWidth = 0;
  int cellHeight = 0;
  // The whole environment, besides PATH and any sanitizer options.
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
  bool stdinTerminal = true;   // else /dev/null
  bool stdoutTerminal = true;  // else a pipe, read into Output() too
  // A hung-up terminal signals only its session leader, the shell; an
  // interactive shell passes SIGHUP on to its jobs, and so does this one
  // unless told not to.
  bool shellPassesOnHangUp = true;
};

// The terminal's modes while the program asks the terminal about itself:
// echo and line editing off, and reads that return at once (curses, after
// it, waits for a byte).
inline bool AskingModes(const termios& modes) {
  return (modes.c_lflag & (ECHO | ICANON)) == 0 && modes.c_cc[VMIN] == 0 && modes.c_cc[VTIME] == 0;
}

class PtyChild {
 public:
  explicit PtyChild(const PtySetup& setup);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Types bytes as a user would, reading output meanwhile so that neither
  // side blocks the other.
  void Type(std::string_view bytes);
  // Sets the window size; the kernel sends SIGWINCH.
  void Resize(int rows, int cols);
  // The same with the cell size in pixels.
  void Resize(int rows, int cols, int cellWidth, int cellHeight);
  // Sends a signal to the program itself.
  void Signal(int number);
  // Closes the terminal, as closing the terminal window does.
  void HangUp();
  // From now on nothing reads what the program writes to the terminal,
  // as with a terminal window that hangs.
  void StopReading() { reading_ = false; }

  // Reads output for `ms` milliseconds; returns the bytes read meanwhile.
  size_t Pump(int ms);
  // Reads until Output() holds `text` at or after `from`, or `ms` pass.
  bool WaitFor(std::string_view text, size_t from, int ms);
  // Reads until Output() has grown past `from`, or `ms` pass.
  bool WaitForOutput(size_t from, int ms);
  // Reads until nothing has come for `quietMs`, or `ms` pass.
  bool WaitForQuiet(int quietMs, int ms);
  // Reads until the program has read all that was typed (the terminal's
  // input queue is empty), or `ms` pass.
  bool WaitUntilRead(int ms);
  // After StopReading: waits until the terminal's buffer is full of what
  // the program wrote, what it holds growing no more (five looks in a row
  // agree), or `ms` pass.
  bool WaitUntilUnreadFull(int ms);
  // Waits up to `ms` for the program's state letter in /proc (T: stopped).
  bool WaitForState(char state, int ms);
  // True until the program has ended.
  bool Running();
  // Reads until the program has ended (true), or `ms` pass (false); it is
  // not killed.
  bool WaitForEnd(int ms);
  // Waits up to `ms` for the end, killing the program after that. The
  // outcome is the shell's, which ends as the program ended.
  Outcome Wait(int ms);

  // The terminal's modes now (valid after the program ended, too).
  termios Modes() const;
  // After the end: what was typed that the program did not read, which the
  // shell would read next.
  std::string UnreadInput();
  const std::string& Output() const { return output_; }
  std::string Errors() const { return shell_->Err(); }
  pid_t ProgramPid() const { return program_; }

 private:
  void ReadAvailable(int timeoutMs);

  std::unique_ptr<ChildProcess> shell_;
  pid_t program_ = -1;
  int master_ = -1;
  int slave_ = -1;
  bool stdoutTerminal_ = true;
  size_t outRead_ = 0;  // of the shell's captured stdout, when it is not the terminal
  std::string output_;
  bool reading_ = true;
};
