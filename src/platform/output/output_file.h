#pragma once
#include <cstdio>
#include <string>

// A file that appears whole or not at all: it is written to a temporary
// file beside the target and renamed over the target once complete, so a
// failed or interrupted write never leaves a partial file behind.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the temporary file; false with `error` set when it cannot.
  bool Begin(const std::string& path, std::string& error);
  FILE* stream() const { return stream_; }
  // Flushes, syncs and renames; on any failure the temporary file goes.
  bool Commit(std::string& error);
  // Removes the temporary file, if any.
  void Abandon();

 private:
  std::string path_;
  std::string temporaryPath_;
  FILE* stream_ = nullptr;
};

// Whether `path` could be written, tried before a run so that a bad target
// is reported before any work is done. Leaves nothing behind.
bool CheckWritable(const std::string& path, std::string& error);
