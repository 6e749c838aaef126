// The console on Windows: text goes to a console window as UTF-16 (the
// console's code page would garble anything beyond ASCII); redirected to a
// file or a pipe it goes as the bytes, with the C library's CR LF line ends.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/screen.h"
#include "platform/windows/windows_text.h"

namespace {

// The console behind `stream`, or null when it goes elsewhere.
HANDLE ConsoleOf(FILE* stream) {
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

void ConsoleWriteText(FILE* stream, const char* text) {
  HANDLE console = ConsoleOf(stream);
  if (console == nullptr) {
    std::fputs(text, stream);
    return;
  }
  std::fflush(stream);  // whatever went through the C library first
  std::wstring wide = Widen(text);
  const wchar_t* rest = wide.data();
  size_t left = wide.size();
  while (left > 0) {
    DWORD written = 0;
    DWORD chunk = left > 8192 ? 8192 : static_cast<DWORD>(left);
    if (!WriteConsoleW(console, rest, chunk, &written, nullptr) || written == 0) {
      return;
    }
    rest += written;
    left -= written;
  }
}

void ConsoleWrite(const char* text) { ConsoleWriteText(stdout, text); }

void ConsoleWriteInteger(int64_t value) { ConsoleWriteText(stdout, std::to_string(value).c_str()); }

bool ConsoleEndLine() {
  ConsoleWriteText(stdout, "\n");
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

// A console window that closes ends its programs (CTRL_CLOSE_EVENT): there
// is no hung-up console left to write to.
bool TerminalLost(int) { return false; }
