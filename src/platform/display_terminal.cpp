// The screen shown in a text terminal through ncursesw. The 640x480 picture
// is scaled to fit the terminal with its 4:3 aspect kept; each terminal cell
// stands for 2x4 dots (a braille pattern) in one of the 16 ANSI colours.
// A dot is lit when any pixel of its area is, so a lone flake or spark stays
// visible however small the terminal, and a cell takes the most frequent
// non-black colour of its pixels.
//
// The frame loop runs tens of thousands of frames a second and must never
// wait, so Update does almost nothing most of the time: it reads a coarse
// clock, and only about 30 times a second compares the picture with the
// cells last sent and writes the cells that changed.
//
// The terminal must always be given back usable: on a normal close, on
// Ctrl-Z (and taken again on fg), and on a crash, through signal handlers
// that restore the saved modes and write the reset sequences themselves.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/display.h"

// Functions rather than macros: curses' clear(), erase() and move() would
// otherwise capture the standard library's members of those names.
#define NCURSES_NOMACROS
#include <curses.h>

namespace {

constexpr int kEscape = 27;
constexpr uint64_t kRedrawPeriod = 1000000000u / 30;
constexpr int kEscapeDelayMs = 100;
// A key may take three places: an Esc followed by an extended key.
constexpr size_t kRoomForAKey = 3;
// While keys are still queued, read more once this much room is free.
constexpr size_t kRoomToDrain = KeyBuffer::kCapacity / 2;
// The longest escape sequence skipped when curses does not know it.
constexpr int kLongestUnknownSequence = 16;
// A changed cell costs up to about 20 bytes (a cursor move, a colour, the
// character): this keeps a redraw within 64 KiB on any terminal. A 200x60
// terminal with every effect running changes under 2000 cells a redraw.
constexpr int kMostCellsPerRedraw = 3000;

// The 16-colour palette's order (blue is 1, red 4) against curses' (red is
// 1, blue 4); the bright colours follow at 8 in both.
constexpr short kCursesColour[16] = {
    COLOR_BLACK,     COLOR_BLUE,        COLOR_GREEN,     COLOR_CYAN,
    COLOR_RED,       COLOR_MAGENTA,     COLOR_YELLOW,    COLOR_WHITE,
    COLOR_BLACK + 8, COLOR_BLUE + 8,    COLOR_GREEN + 8, COLOR_CYAN + 8,
    COLOR_RED + 8,   COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8};

// Braille dot numbering: the left column is dots 1-3 and 7, the right 4-6
// and 8, from the top down.
constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
constexpr wchar_t kBrailleBlank = 0x2800;

uint64_t CoarseNanoseconds() {
  // The coarse clock costs a few nanoseconds and ticks every few
  // milliseconds: plenty for a 30 Hz cadence, cheap enough for every frame.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// --- What the signal handlers use: plain data, set before they are installed.

termios shellModes{};    // the terminal's modes before it was taken
char resetBytes[256];    // leave the alternate screen, show the cursor...
size_t resetLength = 0;
volatile std::sig_atomic_t continued = 0;  // SIGCONT came: take the terminal again
struct sigaction previousActions[NSIG];

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

void WriteAll(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // a dead or broken terminal: nothing more to do
    }
  }
}

// Async-signal-safe: only write(2) and tcsetattr(3).
void GiveTerminalBack() {
  WriteAll(resetBytes, resetLength);
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
}

extern "C" void OnCrash(int number) {
  int savedErrno = errno;
  GiveTerminalBack();
  // Whoever handled it before (the default action, a sanitizer) takes it
  // from here once this handler returns.
  sigaction(number, &previousActions[number], nullptr);
  raise(number);
  errno = savedErrno;
}

extern "C" void OnStop(int) {
  int savedErrno = errno;
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    GiveTerminalBack();
  }
  struct sigaction stop {}, ours{};
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t only{}, before{};
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, &before);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  continued = 1;
  errno = savedErrno;
}

extern "C" void OnContinue(int) { continued = 1; }

void SaveSignalActions() {
  for (int number : kCrashSignals) {
    sigaction(number, nullptr, &previousActions[number]);
  }
  for (int number : kJobSignals) {
    sigaction(number, nullptr, &previousActions[number]);
  }
}

// A signal someone chose to ignore stays ignored.
void Catch(int number, void (*handler)(int)) {
  if (previousActions[number].sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

void CatchSignals() {
  for (int number : kCrashSignals) {
    Catch(number, OnCrash);
  }
  Catch(SIGTSTP, OnStop);
  Catch(SIGCONT, OnContinue);
}

void RestoreSignalActions() {
  for (int number : kCrashSignals) {
    sigaction(number, &previousActions[number], nullptr);
  }
  for (int number : kJobSignals) {
    sigaction(number, &previousActions[number], nullptr);
  }
}

// The terminal's own reset strings, for the handlers to write as they are;
// padding ("$<5>") only matters to real serial terminals and is left out.
void PrepareResetBytes() {
  resetLength = 0;
  for (const char* name : {"sgr0", "op", "rmkx", "cnorm", "rmcup"}) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) {
      continue;
    }
    for (const char* p = text; *p != '\0' && resetLength < sizeof resetBytes; ++p) {
      if (p[0] == '$' && p[1] == '<' && std::strchr(p, '>') != nullptr) {
        p = std::strchr(p, '>');
        continue;
      }
      resetBytes[resetLength++] = *p;
    }
  }
}

// A hung-up terminal polls as HUP or ERR; a live one never does.
bool TerminalAlive() {
  pollfd ends[2] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, POLLOUT, 0}};
  if (poll(ends, 2, 0) < 0) {
    return true;  // interrupted: look again next time
  }
  return ((ends[0].revents | ends[1].revents) & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool TerminalUsable(std::string& why) {
  const char* term = std::getenv("TERM");
  if (!isatty(STDIN_FILENO)) {
    why = "stdin is not a terminal";
  } else if (!isatty(STDOUT_FILENO)) {
    why = "stdout is not a terminal";
  } else if (term == nullptr || *term == '\0') {
    why = "TERM is not set";
  } else if (std::strcmp(term, "dumb") == 0) {
    why = "TERM is dumb (the terminal cannot place the cursor)";
  } else if (tcgetattr(STDIN_FILENO, &shellModes) != 0) {
    why = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
  } else {
    return true;
  }
  return false;
}

// The PC scan code of a curses key, or 0 for keys a PC does not have.
uint8_t FunctionKeyScanCode(int number) {
  // xterm numbers F13-F24 as Shift+F1-F12, F25-F36 Ctrl, F37-F48
  // Ctrl+Shift (no PC code), F49-F60 Alt.
  constexpr uint8_t kFirst[5] = {59, 84, 94, 0, 104};
  constexpr uint8_t kEleventh[5] = {133, 135, 137, 0, 139};
  int group = (number - 1) / 12;
  int key = (number - 1) % 12;
  if (group > 4 || kFirst[group] == 0) {
    return 0;
  }
  return static_cast<uint8_t>(key < 10 ? kFirst[group] + key : kEleventh[group] + key - 10);
}

uint8_t ScanCode(int key) {
  static constexpr struct {
    int key;
    uint8_t scanCode;
  } kKeys[] = {{KEY_UP, 72},    {KEY_DOWN, 80},  {KEY_LEFT, 75}, {KEY_RIGHT, 77},
               {KEY_HOME, 71},  {KEY_END, 79},   {KEY_PPAGE, 73}, {KEY_NPAGE, 81},
               {KEY_IC, 82},    {KEY_DC, 83},    {KEY_A1, 71},   {KEY_A3, 73},
               {KEY_B2, 76},    {KEY_C1, 79},    {KEY_C3, 81},   {KEY_BTAB, 15}};
  for (const auto& entry : kKeys) {
    if (entry.key == key) {
      return entry.scanCode;
    }
  }
  if (key >= KEY_F(1) && key <= KEY_F(60)) {
    return FunctionKeyScanCode(key - KEY_F0);
  }
  return 0;
}

// The pixels one dot stands for, [begin, end) along one axis.
struct Span {
  int16_t begin;
  int16_t end;
};

Span DotSpan(int dot, int dots, int pixels) {
  int begin = dot * pixels / dots;
  int end = std::max(begin + 1, (dot + 1) * pixels / dots);
  return {static_cast<int16_t>(begin), static_cast<int16_t>(end)};
}

// Counts the colours of one dot's pixels; true when any is lit.
bool CountDot(const Screen& screen, Span across, Span down, uint32_t counts[16]) {
  bool lit = false;
  for (int y = down.begin; y < down.end; ++y) {
    const uint8_t* row = screen.pixels[y];
    for (int x = across.begin; x < across.end; ++x) {
      if (uint8_t colour = row[x]; colour != 0) {
        lit = true;
        ++counts[colour & 0x0F];
      }
    }
  }
  return lit;
}

// Ties go to the higher, brighter colour.
unsigned MostFrequentColour(const uint32_t counts[16]) {
  unsigned best = 1;
  for (unsigned colour = 2; colour < 16; ++colour) {
    if (counts[colour] >= counts[best]) {
      best = colour;
    }
  }
  return best;
}

class TerminalDisplay final : public DisplayDevice {
 public:
  TerminalDisplay(SCREEN* terminal, bool braille, std::string previousLocale)
      : terminal_(terminal), braille_(braille), previousLocale_(std::move(previousLocale)) {
    SetUpModes();
    SetUpColours();
    PrepareResetBytes();
    CatchSignals();
    Layout(getmaxy(stdscr), getmaxx(stdscr));
  }

  ~TerminalDisplay() override {
    // A hung-up terminal gets nothing more: endwin would only meet errors.
    if (!dead_ && TerminalAlive()) {
      endwin();
    }
    delscreen(terminal_);
    RestoreSignalActions();
    std::setlocale(LC_CTYPE, previousLocale_.c_str());
  }

  const char* Name() const override { return "terminal"; }

  void Update(const Screen& screen, KeyBuffer& keys, DeviceEvents& events) override {
    if (dead_) {
      return;
    }
    uint64_t now = CoarseNanoseconds();
    if (now >= nextRedraw_) {
      nextRedraw_ = now + kRedrawPeriod;
      if (!TerminalAlive()) {
        dead_ = true;
        events.lost = true;
        events.lostReason = "the terminal hung up";
        return;
      }
      if (continued != 0) {
        TakeTerminalAgain();
      }
      Redraw(screen);
      ReadKeys(keys);
    } else if (keysQueued_ && KeyRoom(keys) >= kRoomToDrain) {
      ReadKeys(keys);
    }
  }

 private:
  void SetUpModes() {
    cbreak();  // Ctrl-C, Ctrl-Z and Ctrl-\ stay signals from the terminal
    noecho();
    nonl();    // Enter reads as 13, as on a PC
    nodelay(stdscr, TRUE);
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, TRUE);  // where the cursor rests does not matter
    typeahead(-1);          // draw whole pictures even while keys arrive
    set_escdelay(kEscapeDelayMs);
    curs_set(0);
  }

  void SetUpColours() {
    if (!has_colors() || start_color() == ERR || COLOR_PAIRS < 17) {
      return;
    }
    // Terminals with 8 colours show the bright half as bold.
    bool sixteen = COLORS >= 16;
    for (short colour = 0; colour < 16; ++colour) {
      short foreground = sixteen ? kCursesColour[colour] : kCursesColour[colour] % 8;
      init_pair(static_cast<short>(colour + 1), foreground, COLOR_BLACK);
      pairs_[colour] = static_cast<short>(colour + 1);
      attributes_[colour] = !sixteen && colour >= 8 ? A_BOLD : A_NORMAL;
    }
    // The picture's black, not the terminal's own background, fills the rest.
    cchar_t blank{};
    setcchar(&blank, L" ", A_NORMAL, pairs_[0], nullptr);
    wbkgrndset(stdscr, &blank);
  }

  // Fits the picture to a terminal of `rows` x `cols` cells. Cells are
  // about twice as high as wide, so braille dots are about square.
  void Layout(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    int wide = std::max(0, std::min(2 * cols, 16 * rows / 3));
    int high = wide * kScreenHeight / kScreenWidth;
    if (high == 0) {
      wide = 0;
    }
    cellCols_ = (wide + 1) / 2;
    cellRows_ = (high + 3) / 4;
    left_ = (cols - cellCols_) / 2;
    top_ = (rows - cellRows_) / 2;
    dotColumns_.resize(static_cast<size_t>(wide));
    dotRows_.resize(static_cast<size_t>(high));
    for (int dot = 0; dot < wide; ++dot) {
      dotColumns_[static_cast<size_t>(dot)] = DotSpan(dot, wide, kScreenWidth);
    }
    for (int dot = 0; dot < high; ++dot) {
      dotRows_[static_cast<size_t>(dot)] = DotSpan(dot, high, kScreenHeight);
    }
    shown_.assign(static_cast<size_t>(cellCols_) * static_cast<size_t>(cellRows_), 0);
    firstRow_ = 0;
    werase(stdscr);
    clearok(stdscr, TRUE);
    repaint_ = true;
    layoutDue_ = false;
  }

  // A cell as dot bits in the low byte and its colour above them.
  uint16_t CellCode(const Screen& screen, int cellRow, int cellCol) const {
    uint32_t counts[16] = {};
    unsigned bits = 0;
    int wide = static_cast<int>(dotColumns_.size());
    int high = static_cast<int>(dotRows_.size());
    for (int row = 0; row < 4 && cellRow * 4 + row < high; ++row) {
      Span down = dotRows_[static_cast<size_t>(cellRow * 4 + row)];
      for (int col = 0; col < 2 && cellCol * 2 + col < wide; ++col) {
        if (CountDot(screen, dotColumns_[static_cast<size_t>(cellCol * 2 + col)], down, counts)) {
          bits |= kDotBit[row][col];
        }
      }
    }
    return static_cast<uint16_t>(bits == 0 ? 0 : bits | MostFrequentColour(counts) << 8);
  }

  void DrawCell(int cellRow, int cellCol, uint16_t code) {
    unsigned bits = code & 0xFFu;
    unsigned colour = code >> 8;
    wchar_t text[2] = {L' ', L'\0'};
    attr_t attributes = attributes_[colour];
    if (bits != 0 && braille_) {
      text[0] = static_cast<wchar_t>(kBrailleBlank + bits);
    } else if (bits != 0) {
      attributes |= A_REVERSE;  // no braille: a solid block of the colour
    }
    cchar_t cell{};
    setcchar(&cell, text, attributes, pairs_[colour], nullptr);
    mvwadd_wch(stdscr, top_ + cellRow, left_ + cellCol, &cell);
  }

  // Sends the cells that differ from those last sent, at most a budget of
  // them, so that a slow terminal never holds the loop for long; what is
  // left over goes first in the next redraw.
  void Redraw(const Screen& screen) {
    int rows = getmaxy(stdscr);
    int cols = getmaxx(stdscr);
    if (layoutDue_ || rows != rows_ || cols != cols_) {
      Layout(rows, cols);
    }
    int budget = kMostCellsPerRedraw;
    for (int i = 0; i < cellRows_ && budget > 0; ++i) {
      int row = (firstRow_ + i) % cellRows_;
      budget = RedrawRow(screen, row, budget);
      if (budget == 0) {
        firstRow_ = row;
      }
    }
    if (budget < kMostCellsPerRedraw || repaint_) {
      wrefresh(stdscr);
      repaint_ = false;
    }
  }

  // Returns the budget left, 0 when it ran out before the row's end.
  int RedrawRow(const Screen& screen, int row, int budget) {
    uint16_t* shown = &shown_[static_cast<size_t>(row) * static_cast<size_t>(cellCols_)];
    for (int col = 0; col < cellCols_; ++col) {
      uint16_t code = CellCode(screen, row, col);
      if (code != shown[col]) {
        if (budget == 0) {
          return 0;
        }
        DrawCell(row, col, code);
        shown[col] = code;
        --budget;
      }
    }
    return budget;
  }

  // After Ctrl-Z and fg (or any stop): the stop handler gave the terminal
  // back by hand; endwin and a refresh take it again the documented way
  // (program modes, alternate screen, hidden cursor) and repaint it all.
  void TakeTerminalAgain() {
    continued = 0;
    endwin();
    clearok(stdscr, TRUE);
    repaint_ = true;
    layoutDue_ = true;  // the size may have changed while stopped
  }

  void ReadKeys(KeyBuffer& keys) {
    for (size_t read = 0; read < KeyBuffer::kCapacity; ++read) {
      if (KeyRoom(keys) < kRoomForAKey) {
        keysQueued_ = true;
        return;
      }
      int key = wgetch(stdscr);
      if (key == ERR) {
        keysQueued_ = false;
        return;
      }
      if (key == kEscape) {
        key = AfterEscape(keys);
      }
      if (key != ERR && !Deliver(key, keys)) {
        keysQueued_ = true;  // a resize: lay out before reading on
        return;
      }
    }
    keysQueued_ = true;
  }

  // An Esc alone is the Esc key. Curses already turned the sequences it
  // knows into keys; the start of one it does not know ("\e[", "\eO") is
  // skipped with the rest of it instead of reading as Esc. Returns the key
  // after the Esc, or ERR when none is left to deliver.
  int AfterEscape(KeyBuffer& keys) {
    int next = wgetch(stdscr);
    if (next == '[' || next == 'O') {
      SkipSequence(next);
      return ERR;
    }
    PushKeyCode(keys, kEscape);
    return next;
  }

  void SkipSequence(int introducer) {
    for (int skipped = 0; skipped < kLongestUnknownSequence; ++skipped) {
      int key = wgetch(stdscr);
      // SS3 ("\eO") has one final character; CSI ends at one in @ to ~.
      if (key == ERR || introducer == 'O' || (key >= 0x40 && key <= 0x7E)) {
        return;
      }
    }
  }

  // False for a resize, which the next redraw must see first.
  bool Deliver(int key, KeyBuffer& keys) {
    if (key == KEY_RESIZE) {
      layoutDue_ = true;
      nextRedraw_ = 0;
      return false;
    }
    if (key == KEY_BACKSPACE || key == 127) {
      PushKeyCode(keys, 8);
    } else if (key == KEY_ENTER) {
      PushKeyCode(keys, 13);
    } else if (key >= 0 && key < 128) {
      PushKeyCode(keys, static_cast<uint8_t>(key));
    } else if (uint8_t scanCode = ScanCode(key); scanCode != 0) {
      PushExtendedKey(keys, scanCode);
    }
    return true;
  }

  SCREEN* terminal_;
  bool braille_;
  std::string previousLocale_;
  short pairs_[16] = {};
  attr_t attributes_[16] = {};

  int rows_ = 0, cols_ = 0;
  int cellRows_ = 0, cellCols_ = 0;
  int top_ = 0, left_ = 0;
  int firstRow_ = 0;  // where the next redraw starts: the rows left over
  std::vector<Span> dotColumns_;
  std::vector<Span> dotRows_;
  std::vector<uint16_t> shown_;  // the cells on the terminal, as CellCode gives them

  uint64_t nextRedraw_ = 0;
  bool repaint_ = true;
  bool layoutDue_ = false;
  bool keysQueued_ = false;  // the last read stopped before the input ran dry
  bool dead_ = false;
};

}  // namespace

std::unique_ptr<DisplayDevice> OpenTerminalDisplay(std::string& why) {
  if (!TerminalUsable(why)) {
    return nullptr;
  }
  std::string previousLocale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  bool braille = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  SaveSignalActions();
  // newterm, unlike initscr, returns on failure instead of exiting.
  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) {
    RestoreSignalActions();
    std::setlocale(LC_CTYPE, previousLocale.c_str());
    why = std::string("the terminal type '") + std::getenv("TERM") + "' is not known here";
    return nullptr;
  }
  set_term(terminal);
  return std::make_unique<TerminalDisplay>(terminal, braille, previousLocale);
}
