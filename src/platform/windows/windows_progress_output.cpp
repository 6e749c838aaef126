// The progress bar's output on Windows: the descriptor as it is. A console
// takes what is written as it comes; only a selection held in it pauses
// the writer, for as long as the user holds it.
#include <io.h>

#include "platform/output/progress_output.h"

void ProgressOutput::Open(int descriptor) {
  Close();
  descriptor_ = descriptor;
}

ssize_t ProgressOutput::WriteNow(const char* text, size_t length) {
  return _write(descriptor_, text, static_cast<unsigned>(length));
}

bool ProgressOutput::WriteWithin(const char* text, size_t length, int) {
  return WriteNow(text, length) == static_cast<ssize_t>(length);
}

void ProgressOutput::Close() { descriptor_ = -1; }
