// What the program learns of the terminal it runs in: its size from the
// kernel, its kind from the environment, and its abilities from its
// answers to a few questions.
#include "platform/terminal/terminal_facts.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#define NCURSES_NOMACROS
#include <curses.h>

winsize WindowSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    size = {};
  }
  return size;
}

// Each side falls back on its own. The fallback reads stdscr, so curses must have started before a
// size with a zero in it comes here.
void CellsOf(const winsize& size, int& rows, int& cols) {
  rows = size.ws_row > 0 ? size.ws_row : getmaxy(stdscr);
  cols = size.ws_col > 0 ? size.ws_col : getmaxx(stdscr);
}

TerminalFacts FactsHere() {
  TerminalFacts facts;
  const char* term = std::getenv("TERM");
  facts.term = term != nullptr ? term : "";
  // nl_langinfo answers for the locale in force; without an earlier setlocale that is the "C"
  // locale, not the user's.
  facts.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* tmux = std::getenv("TMUX");
  const char* screen = std::getenv("STY");
  facts.multiplexer = (tmux != nullptr && *tmux != '\0') || (screen != nullptr && *screen != '\0') ||
                      facts.term.starts_with("screen") || facts.term.starts_with("tmux");
  return facts;
}

// The division rounds down, so the product stays within `largest`: 80 columns in 7680 allow 96
// pixels, and a claim of 100 becomes 96. A count of zero bounds nothing.
int BoundedCell(int pixels, int count, int largest) {
  return count > 0 ? std::min(pixels, largest / count) : pixels;
}

TerminalAbilities AskQuietly(bool aboutPictures, bool aboutPixels, TerminalKeys& keys) {
  termios taken{}, quiet{};
  tcgetattr(STDIN_FILENO, &taken);
  quiet = taken;
  // Without ICANON, bytes can be read before a newline comes; VMIN and VTIME of 0 make a read
  // return at once, even with nothing.
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  std::string typed;
  AnswerCut cut;
  TerminalAbilities abilities = AskTerminal(aboutPictures, aboutPixels, typed, cut);
  tcsetattr(STDIN_FILENO, TCSANOW, &taken);
  keys.TypedAhead(typed, cut, abilities.answered);
  return abilities;
}
