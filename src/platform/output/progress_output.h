#pragma once
#include <sys/types.h>

#include <cstddef>

// Where the progress bar writes: the terminal behind a descriptor, written
// without ever waiting, so that one that takes nothing now (stopped by
// Ctrl-S) never holds the frame loop. On Linux its own open file
// description of the terminal, non-blocking, so that the shell's (shared)
// one stays as it is; where the terminal has no name to open it by, the
// descriptor itself, non-blocking for each write and set back.
class ProgressOutput {
 public:
  ProgressOutput() = default;
  ProgressOutput(const ProgressOutput&) = delete;
  ProgressOutput& operator=(const ProgressOutput&) = delete;
  ~ProgressOutput() { Close(); }

  void Open(int descriptor);
  bool IsOpen() const { return descriptor_ >= 0; }
  // What the terminal takes now: the bytes written (0 when it takes
  // nothing now), or -1 when it is gone.
  ssize_t WriteNow(const char* text, size_t length);
  // All of `text`, unless that takes longer than `ms`: false then.
  bool WriteWithin(const char* text, size_t length, int ms);
  void Close();

 private:
  int descriptor_ = -1;
  bool own_ = false;  // opened here, and closed here
};
