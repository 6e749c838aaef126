#include "platform/console.h"

#include <cstdio>
#include <cstdlib>

#include "platform/screen.h"

void ConsoleWrite(const char* text) { std::fputs(text, stdout); }

void ConsoleWriteInteger(int64_t value) { std::printf("%lld", static_cast<long long>(value)); }

bool ConsoleEndLine() {
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

void ExitProgram(int status) {
  std::fflush(stdout);
  std::exit(status);
}

void GraphicsNotInitialized() {
  ConsoleWrite("BGI Error: Graphics not initialized (use InitGraph)");
  ConsoleEndLine();
  ExitProgram(1);
}
