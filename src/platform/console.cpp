#include "platform/console.h"

#include <poll.h>
#include <sys/stat.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/screen.h"

void ConsoleWrite(const char* text) { ConsoleWriteText(stdout, text); }

void ConsoleWriteText(FILE* stream, const char* text) { std::fputs(text, stream); }

void ConsoleWriteInteger(int64_t value) { std::printf("%lld", static_cast<long long>(value)); }

namespace {

// A terminal that takes nothing more (Ctrl-S, or nobody reads it) must not
// hold the end of the run: it gets about a second for the line, which is
// then dropped, with no complaint (that would wait on the same terminal).
// A pipe or a file is waited for as ever.
constexpr int kTerminalLineMs = 1000;

bool TerminalTakesTheLine() {
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return !isatty(STDOUT_FILENO) || poll(&out, 1, kTerminalLineMs) > 0;
}

}  // namespace

bool TerminalLost(int descriptor) {
  struct stat info {};
  pollfd end{descriptor, POLLOUT, 0};
  return fstat(descriptor, &info) == 0 && S_ISCHR(info.st_mode) && poll(&end, 1, 0) > 0 &&
         (end.revents & (POLLHUP | POLLERR)) != 0;
}

bool ConsoleEndLine() {
  // Asked before the line end, which flushes a terminal's line at once. A
  // terminal that hung up gets nothing more, and that is no failure.
  if (TerminalLost(STDOUT_FILENO) || !TerminalTakesTheLine()) {
    __fpurge(stdout);
    return true;
  }
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}
