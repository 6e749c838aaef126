#pragma once
#include <cstdio>
#include <string>

// A file that appears whole or not at all, and survives a power loss as
// either the old file or the new one.
//
// It is written unnamed in the target's folder (O_TMPFILE), so that a
// crash or SIGKILL leaves nothing behind, and gets its name only once
// complete: flushed to the disk, then linked or renamed over the target,
// then the folder flushed too. Where there are no unnamed files (no /proc
// to link one in by, or a file system without them) a hidden name stands
// in, ".particles-PID-XXXXXX.tmp", short so that any name the file system
// takes works as a target. A run killed meanwhile leaves it; the next run
// that writes into that folder removes the stand-ins whose process is gone
// (names exactly so, regular files of this user), and nothing else.
//
// Standard output and any other name of an open descriptor (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), a FIFO and a character device are written
// into as they are, never replaced: a redirect's file keeps what came
// before, at its offset, and a pipe gets the bytes.
//
// A symbolic link is written through: the file it leads to is replaced,
// the link stays. A replaced file keeps its mode and, where the program
// may set it, its owner; it is a new file (a new inode), so a hard link
// to the old one keeps the old contents.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Opens the unnamed file (or the target itself, where it is written into
  // as it is); false with `error` ("PATH: reason") when the target cannot
  // be written: no such folder, neither a regular file nor a stream, or a
  // file that the user could not open for writing.
  bool Begin(const std::string& path, std::string& error);
  FILE* stream() const { return stream_; }
  // Flushes, syncs and names the file; on any failure the file goes.
  bool Commit(std::string& error);
  // Drops the file, if any.
  void Abandon();

 private:
  int OpenReplacement();
  bool Name(int& failure);

  std::string path_;    // as given, for messages
  std::string target_;  // the file it leads to, links followed
  std::string folder_;
  std::string temporaryPath_;  // the named stand-in; empty for an unnamed file
  bool direct_ = false;        // written into as it is (a descriptor, a FIFO, a device)
  FILE* stream_ = nullptr;
};

// Whether `path` could be written, tried before a run so that a bad target
// is reported before any work is done. Leaves nothing behind.
bool CheckWritable(const std::string& path, std::string& error);

// Whether writing `path` would write onto the terminal that `descriptor`
// leads to (/dev/stdout, or its /dev/pts name, while the animation is
// drawn there): what went onto it would vanish with the picture.
bool WritesOntoTerminalOf(const std::string& path, int descriptor);

// The one name of the file that writing `path` would replace: links
// followed, the folder made absolute and free of "." and "..". Two outputs
// with the same such name would overwrite each other. Made from each
// system's own way of finding the target (output_target.cpp,
// windows/windows_output_target.cpp), where it is defined.
std::string OutputIdentity(const std::string& path);
