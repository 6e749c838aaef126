#include "platform/terminal/curses_start.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_facts.h"

namespace {

// curses keeps three copies of every cell it is told the terminal has, yet
// draws none; the program reads the size from the kernel for itself. A
// terminal claiming thousands of rows and columns would cost gigabytes (and
// past the 32767 curses can count, fail): curses is told a bounded size
// instead, through LINES and COLUMNS, which it takes over the kernel's and
// which are set back once it has started.
constexpr int kLargestCursesRows = 512;
constexpr int kLargestCursesCols = 512;

}  // namespace

SCREEN* StartCurses(FILE* output) {
  winsize size = WindowSize();
  if (size.ws_row <= kLargestCursesRows && size.ws_col <= kLargestCursesCols) {
    return newterm(nullptr, output, stdin);
  }
  struct Told {
    const char* name;
    int value;
    bool was;
    std::string before;
  };
  Told told[] = {{"LINES", std::min<int>(size.ws_row, kLargestCursesRows), false, {}},
                 {"COLUMNS", std::min<int>(size.ws_col, kLargestCursesCols), false, {}}};
  for (Told& one : told) {
    const char* before = std::getenv(one.name);
    one.was = before != nullptr;
    one.before = before != nullptr ? before : "";
    setenv(one.name, std::to_string(one.value).c_str(), 1);
  }
  SCREEN* terminal = newterm(nullptr, output, stdin);
  for (const Told& one : told) {
    if (one.was) {
      setenv(one.name, one.before.c_str(), 1);
    } else {
      unsetenv(one.name);
    }
  }
  return terminal;
}
