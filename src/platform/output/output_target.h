#pragma once
#include <string>

// Where an output named on the command line really goes.

// An error number of our own: the target exists but is neither a regular
// file nor a stream (a block device, a socket), which an output must never
// replace nor write into.
inline constexpr int kNotRegular = -1;

struct OutputTarget {
  std::string path;    // the file it leads to, links followed
  std::string folder;  // that file's folder
  // Where the name leads to one of the program's open descriptors
  // (/dev/stdout, /dev/fd/N, /proc/self/fd/N): that descriptor, which is
  // written into as it is (a redirect's file at its offset, a pipe); -1
  // for any other name.
  int descriptor = -1;
  // A FIFO or a character device: opened and written into as it is.
  bool stream = false;
  // Written into as it is, never replaced.
  bool Direct() const { return descriptor >= 0 || stream; }
};

// Follows symbolic links from `path` to the file that writing it would
// write (which need not exist yet), or to the descriptor it names, and
// gives that file's folder. 0, or an errno value (ELOOP for a loop of
// links).
int FindTarget(const std::string& path, OutputTarget& target);

// 0 when `target` may be written: it does not exist, or it is a regular
// file, a FIFO or a character device that the user could open for writing,
// as the shell's `>` would, or a descriptor open for writing. Else an errno
// value, or kNotRegular. Sets target.stream.
int CheckTarget(OutputTarget& target);
