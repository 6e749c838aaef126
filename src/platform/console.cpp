#include "platform/console.h"

#include <cstdio>
#include <cstdlib>

#include "platform/screen.h"

void ConsoleWrite(const char* text) { std::fputs(text, stdout); }

void ConsoleWriteInteger(int64_t value) { std::printf("%lld", static_cast<long long>(value)); }

void ConsoleEndLine() {
  std::fputc('\n', stdout);
  std::fflush(stdout);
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
