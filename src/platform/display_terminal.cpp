// The screen shown in a text terminal. The 640x480 picture is scaled to fit
// the terminal with its 4:3 aspect kept; each terminal cell stands for 2x4
// dots (a braille pattern) in one of the 16 ANSI colours. A dot is lit when
// any pixel of its area is, so a lone flake or spark stays visible however
// small the terminal, and a cell takes the most frequent non-black colour
// of its pixels.
//
// The frame loop runs tens of thousands of frames a second and must never
// wait, so Update does almost nothing most of the time: it reads a coarse
// clock, and only about 30 times a second reduces the screen to cells and
// sends the cells that changed. ncursesw sets the terminal up, reads and
// decodes keys, follows resizes and clears; the changed cells themselves
// go out as terminfo sequences gathered in one buffer of at most 64 KiB,
// written without blocking, which is far cheaper than a curses refresh.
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
#include <array>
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
// What one redraw may write; cells left over go first in the next one.
constexpr size_t kRedrawBytes = 64 * 1024;
// Blank cells written instead of a cursor move that would cost more.
constexpr int kWidestBlankGap = 4;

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

uint64_t CoarseNanoseconds() {
  // The coarse clock costs a few nanoseconds and ticks every few
  // milliseconds: plenty for a 30 Hz cadence, cheap enough for every frame.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Padding ("$<5>") only matters to real serial terminals; it is left out of
// every sequence written here.
std::string WithoutPadding(const char* text) {
  std::string bytes;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<' && std::strchr(p, '>') != nullptr) {
      p = std::strchr(p, '>');
    } else {
      bytes.push_back(*p);
    }
  }
  return bytes;
}

const char* StringCapability(const char* name) {
  const char* text = tigetstr(name);
  return text == reinterpret_cast<const char*>(-1) ? nullptr : text;
}

std::string Capability(const char* name) {
  const char* text = StringCapability(name);
  return text == nullptr ? std::string() : WithoutPadding(text);
}

std::string Capability(const char* name, int parameter) {
  const char* text = StringCapability(name);
  return text == nullptr ? std::string() : WithoutPadding(tiparm(text, parameter));
}

// --- What the signal handlers use: plain data, set before they are installed.

termios shellModes{};   // the terminal's modes before it was taken
int outputFlags = 0;    // stdout's file status flags before it was taken
char resetBytes[256];   // leave the alternate screen, show the cursor...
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
      return;  // a dead, stalled or broken terminal: nothing more to do
    }
  }
}

// Async-signal-safe: only fcntl(2), write(2) and tcsetattr(3).
void GiveTerminalBack() {
  fcntl(STDOUT_FILENO, F_SETFL, outputFlags);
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

// Installed after newterm, so these replace curses' own Ctrl-Z handling,
// which redraws from inside the handler.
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

void PrepareResetBytes() {
  std::string bytes;
  for (const char* name : {"sgr0", "op", "rmkx", "cnorm", "rmcup"}) {
    bytes += Capability(name);
  }
  resetLength = std::min(bytes.size(), sizeof resetBytes);
  std::memcpy(resetBytes, bytes.data(), resetLength);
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
    outputFlags = fcntl(STDOUT_FILENO, F_GETFL);
    return true;
  }
  return false;
}

// --- Keys.

// The PC scan code of function key `number` as curses counts them, or 0.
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

// The PC scan code of a curses key, or 0 for keys a PC does not have.
uint8_t ScanCode(int key) {
  static constexpr struct {
    int key;
    uint8_t scanCode;
  } kKeys[] = {{KEY_UP, 72},   {KEY_DOWN, 80}, {KEY_LEFT, 75},  {KEY_RIGHT, 77},
               {KEY_HOME, 71}, {KEY_END, 79},  {KEY_PPAGE, 73}, {KEY_NPAGE, 81},
               {KEY_IC, 82},   {KEY_DC, 83},   {KEY_A1, 71},    {KEY_A3, 73},
               {KEY_B2, 76},   {KEY_C1, 79},   {KEY_C3, 81},    {KEY_BTAB, 15}};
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

// --- The picture as cells.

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

// Fits the screen into a terminal of some size and reduces it to one code
// per cell: the lit dots in the low byte, the cell's colour above them.
class CellGrid {
 public:
  // Cells are about twice as high as wide, so 2x4 braille dots are about
  // square. The picture keeps 4:3 and never has more dots than pixels, so
  // every pixel belongs to exactly one dot.
  void Fit(int terminalRows, int terminalCols) {
    int wide = std::clamp(std::min(2 * terminalCols, 16 * terminalRows / 3), 0, kScreenWidth);
    int high = wide * kScreenHeight / kScreenWidth;
    wide = high == 0 ? 0 : wide;
    cols_ = (wide + 1) / 2;
    rows_ = (high + 3) / 4;
    top_ = (terminalRows - rows_) / 2;
    left_ = (terminalCols - cols_) / 2;
    for (int x = 0; x < kScreenWidth; ++x) {
      int dot = x * wide / kScreenWidth;
      cellColOf_[x] = static_cast<uint16_t>(dot / 2);
      dotColOf_[x] = static_cast<uint8_t>(dot % 2);
    }
    bandStart_.assign(static_cast<size_t>(rows_) + 1, kScreenHeight);
    for (int y = kScreenHeight - 1; y >= 0 && high > 0; --y) {
      int dot = y * high / kScreenHeight;
      dotRowOf_[y] = static_cast<uint8_t>(dot % 4);
      bandStart_[static_cast<size_t>(dot / 4)] = static_cast<int16_t>(y);
    }
    bits_.assign(static_cast<size_t>(cols_), 0);
    counts_.assign(static_cast<size_t>(cols_) * 16, 0);
    codes_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), 0);
  }

  void Scan(const Screen& screen) {
    for (int row = 0; row < rows_; ++row) {
      for (int y = bandStart_[static_cast<size_t>(row)]; y < bandStart_[static_cast<size_t>(row) + 1];
           ++y) {
        ScanPixelRow(screen.pixels[y], kDotBit[dotRowOf_[y]]);
      }
      FinishCellRow(row);
    }
  }

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int Top() const { return top_; }
  int Left() const { return left_; }
  const uint16_t* Codes(int row) const {
    return &codes_[static_cast<size_t>(row) * static_cast<size_t>(cols_)];
  }

 private:
  // Most of the screen is black: eight pixels are tried at a time.
  void ScanPixelRow(const uint8_t* pixels, const uint8_t bitOf[2]) {
    for (int start = 0; start < kScreenWidth; start += 8) {
      uint64_t eight;
      std::memcpy(&eight, pixels + start, sizeof eight);
      if (eight == 0) {
        continue;
      }
      for (int x = start; x < start + 8; ++x) {
        if (uint8_t colour = pixels[x]; colour != 0) {
          size_t col = cellColOf_[x];
          bits_[col] |= bitOf[dotColOf_[x]];
          ++counts_[col * 16 + (colour & 0x0Fu)];
        }
      }
    }
  }

  void FinishCellRow(int row) {
    uint16_t* codes = &codes_[static_cast<size_t>(row) * static_cast<size_t>(cols_)];
    for (size_t col = 0; col < static_cast<size_t>(cols_); ++col) {
      if (bits_[col] == 0) {
        codes[col] = 0;
        continue;
      }
      uint32_t* counts = &counts_[col * 16];
      codes[col] = static_cast<uint16_t>(bits_[col] | MostFrequentColour(counts) << 8);
      std::fill(counts, counts + 16, 0u);
      bits_[col] = 0;
    }
  }

  int rows_ = 0, cols_ = 0, top_ = 0, left_ = 0;
  std::array<uint16_t, kScreenWidth> cellColOf_{};
  std::array<uint8_t, kScreenWidth> dotColOf_{};
  std::array<uint8_t, kScreenHeight> dotRowOf_{};
  std::vector<int16_t> bandStart_;  // the first pixel row of each cell row, and the end
  std::vector<uint8_t> bits_;       // per cell of the row being scanned
  std::vector<uint32_t> counts_;    // 16 colour counts per cell of that row
  std::vector<uint16_t> codes_;
};

// --- Output.

// Writes cells as terminfo sequences: gathered in one fixed buffer and
// written without blocking, so a slow terminal never holds the loop; what
// it cannot take yet waits, and no new redraw starts until it has gone.
class CellWriter {
 public:
  // `braille` draws dot patterns; otherwise a lit cell is a solid block.
  void Prepare(bool braille) {
    braille_ = braille;
    std::string sgr0 = Capability("sgr0");
    const char* colourCap = braille ? "setaf" : "setab";
    bool colours = has_colors() && COLORS >= 8 && StringCapability(colourCap) != nullptr;
    bool sixteen = COLORS >= 16;
    prefix_ = sgr0 + (colours ? Capability("setab", COLOR_BLACK) : "");
    size_t longest = 0;
    for (int colour = 0; colour < 16; ++colour) {
      std::string& state = states_[static_cast<size_t>(colour)];
      short base = sixteen ? kCursesColour[colour] : static_cast<short>(kCursesColour[colour] % 8);
      if (!colours) {
        state = braille ? "" : colour == 0 ? sgr0 : Capability("rev");
      } else if (braille && !sixteen) {
        // Eight colours show the bright half as bold, which only sgr0 undoes.
        state = prefix_ + Capability("setaf", base) + (colour >= 8 ? Capability("bold") : "");
      } else {
        state = Capability(colourCap, base);
      }
      longest = std::max(longest, state.size());
    }
    const char* cup = StringCapability("cup");
    cup_ = cup;
    ansiCup_ = cup != nullptr && std::strcmp(cup, "\x1b[%i%p1%d;%p2%dH") == 0;
    // Without xenl, writing the bottom-right cell scrolls the screen.
    riskyCorner_ = tigetflag("am") == 1 && tigetflag("xenl") != 1;
    worstCell_ = prefix_.size() + longest + 32 + kWidestBlankGap + 4;
  }

  bool CanAddress() const { return cup_ != nullptr; }
  bool Pending() const { return begin_ < end_; }
  bool HasRoom() const { return end_ + worstCell_ <= sizeof buffer_; }
  void Discard() { begin_ = end_ = 0; }

  // Starts a redraw. Its first cell starts from a known state, normal
  // attributes on black; a redraw with no cells writes nothing at all.
  void Begin(int terminalRows, int terminalCols) {
    terminalRows_ = terminalRows;
    terminalCols_ = terminalCols;
    begin_ = end_ = 0;
    state_ = -2;
    cursorRow_ = -1;
  }

  // Puts the cell `code` at (row, col); `blanksBefore` cells just left of
  // it are known to be blank on the terminal.
  void Put(int row, int col, uint16_t code, int blanksBefore) {
    if (riskyCorner_ && row == terminalRows_ - 1 && col == terminalCols_ - 1) {
      return;
    }
    if (state_ == -2) {
      Append(prefix_);
      state_ = braille_ ? -1 : 0;
    }
    unsigned bits = code & 0xFFu;
    MoveTo(row, col, blanksBefore);
    int state = bits != 0 ? static_cast<int>(code >> 8) : braille_ ? state_ : 0;
    if (state != state_) {
      Append(states_[static_cast<size_t>(state)]);
      state_ = state;
    }
    if (bits != 0 && braille_) {
      // U+2800 + bits, in UTF-8.
      char glyph[3] = {'\xE2', static_cast<char>(0xA0 | bits >> 6), static_cast<char>(0x80 | (bits & 0x3F))};
      Append(glyph, sizeof glyph);
    } else {
      Append(" ", 1);
    }
    cursorCol_ = col + 1;
    if (cursorCol_ >= terminalCols_) {
      cursorRow_ = -1;  // the cursor waits to wrap: place it again
    }
  }

  // Writes what the terminal takes now; false once it is gone.
  bool Send() {
    // A stop in the middle would leave half a sequence on the shell's screen.
    sigset_t stop{}, before{};
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_BLOCK, &stop, &before);
    fcntl(STDOUT_FILENO, F_SETFL, outputFlags | O_NONBLOCK);
    bool alive = true;
    while (begin_ < end_) {
      ssize_t written = write(STDOUT_FILENO, buffer_ + begin_, end_ - begin_);
      if (written > 0) {
        begin_ += static_cast<size_t>(written);
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else {
        alive = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        break;
      }
    }
    fcntl(STDOUT_FILENO, F_SETFL, outputFlags);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return alive;
  }

 private:
  void MoveTo(int row, int col, int blanksBefore) {
    if (row == cursorRow_ && col == cursorCol_) {
      return;
    }
    int gap = col - cursorCol_;
    bool blanksShowBlack = braille_ || state_ == 0;
    if (row == cursorRow_ && gap > 0 && gap <= std::min(blanksBefore, kWidestBlankGap) &&
        blanksShowBlack) {
      Append("    ", static_cast<size_t>(gap));
      return;
    }
    if (ansiCup_) {
      Append("\x1b[", 2);
      AppendNumber(row + 1);
      Append(";", 1);
      AppendNumber(col + 1);
      Append("H", 1);
    } else {
      const char* move = tiparm(cup_, row, col);
      Append(move, std::min(std::strlen(move), size_t{32}));
    }
    cursorRow_ = row;
  }

  void AppendNumber(int value) {
    char digits[12];
    int length = 0;
    do {
      digits[length++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (length > 0) {
      buffer_[end_++] = digits[--length];
    }
  }

  void Append(const std::string& bytes) { Append(bytes.data(), bytes.size()); }
  void Append(const char* bytes, size_t length) {
    std::memcpy(buffer_ + end_, bytes, length);
    end_ += length;
  }

  bool braille_ = true;
  std::string prefix_;
  std::array<std::string, 16> states_;  // sets the drawing state for each colour
  const char* cup_ = nullptr;
  bool ansiCup_ = false;
  bool riskyCorner_ = false;
  size_t worstCell_ = 0;
  int terminalRows_ = 0, terminalCols_ = 0;
  int state_ = -1;  // the colour last set: -1 unknown, -2 nothing written yet
  int cursorRow_ = -1, cursorCol_ = 0;
  char buffer_[kRedrawBytes];
  size_t begin_ = 0, end_ = 0;
};

// --- The display.

class TerminalDisplay final : public DisplayDevice {
 public:
  TerminalDisplay(SCREEN* terminal, std::string previousLocale)
      : terminal_(terminal), previousLocale_(std::move(previousLocale)) {}

  // Sets the terminal up; false (and `why`) when it cannot show the picture.
  bool Start(bool braille, std::string& why) {
    SetUpModes();
    SetUpBackground();
    writer_.Prepare(braille);
    if (!writer_.CanAddress()) {
      why = "the terminal cannot place the cursor";
      return false;
    }
    PrepareResetBytes();
    CatchSignals();
    Relayout(getmaxy(stdscr), getmaxx(stdscr));
    return true;
  }

  ~TerminalDisplay() override {
    // A hung-up terminal gets nothing more: endwin would only meet errors.
    if (!dead_ && TerminalAlive()) {
      // curses does not know the colours set here: reset them first.
      std::string normal = Capability("sgr0") + Capability("op");
      WriteAll(normal.data(), normal.size());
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
      if (!TerminalAlive() || !Redraw(screen)) {
        dead_ = true;
        events.lost = true;
        events.lostReason = "the terminal hung up";
        return;
      }
      ReadKeys(keys);
    } else if (keysQueued_ && KeyRoom(keys) >= kRoomToDrain) {
      ReadKeys(keys);
    }
  }

 private:
  void SetUpModes() {
    cbreak();  // Ctrl-C, Ctrl-Z and Ctrl-\ stay signals from the terminal
    noecho();
    nonl();  // Enter reads as 13, as on a PC
    nodelay(stdscr, TRUE);
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    curs_set(0);
  }

  // curses clears the terminal on every new layout: to the picture's
  // black, not the terminal's own background.
  void SetUpBackground() {
    if (!has_colors() || start_color() == ERR || COLOR_PAIRS < 2) {
      return;
    }
    init_pair(1, COLOR_BLACK, COLOR_BLACK);
    cchar_t blank{};
    setcchar(&blank, L" ", A_NORMAL, 1, nullptr);
    wbkgrndset(stdscr, &blank);
  }

  // A new size, or the terminal taken again: clear it and draw every cell.
  void Relayout(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    grid_.Fit(rows, cols);
    shown_.assign(static_cast<size_t>(grid_.Rows()) * static_cast<size_t>(grid_.Cols()), 0);
    firstRow_ = 0;
    writer_.Discard();
    werase(stdscr);
    clearok(stdscr, TRUE);
    wrefresh(stdscr);
    layoutDue_ = false;
  }

  // Sends the cells that changed; false when the terminal is gone.
  bool Redraw(const Screen& screen) {
    if (continued != 0) {
      TakeTerminalAgain();
    }
    int rows = getmaxy(stdscr);
    int cols = getmaxx(stdscr);
    if (layoutDue_ || rows != rows_ || cols != cols_) {
      Relayout(rows, cols);
    } else if (writer_.Pending()) {
      return writer_.Send();  // the rest of the last redraw goes first
    }
    grid_.Scan(screen);
    writer_.Begin(rows_, cols_);
    for (int i = 0; i < grid_.Rows(); ++i) {
      int row = (firstRow_ + i) % grid_.Rows();
      if (!RedrawRow(row)) {
        firstRow_ = row;  // out of room: this row goes first next time
        break;
      }
    }
    return writer_.Send();
  }

  // False when the buffer filled before the row's end.
  bool RedrawRow(int row) {
    const uint16_t* codes = grid_.Codes(row);
    uint16_t* shown = &shown_[static_cast<size_t>(row) * static_cast<size_t>(grid_.Cols())];
    int blanks = 0;  // blank cells on the terminal just left of `col`
    for (int col = 0; col < grid_.Cols(); ++col) {
      if (codes[col] != shown[col]) {
        if (!writer_.HasRoom()) {
          return false;
        }
        writer_.Put(grid_.Top() + row, grid_.Left() + col, codes[col], blanks);
        shown[col] = codes[col];
      }
      blanks = shown[col] == 0 ? blanks + 1 : 0;
    }
    return true;
  }

  // After Ctrl-Z and fg (or any stop): the stop handler gave the terminal
  // back by hand, behind curses' back, so it is taken again the same way:
  // curses' program modes, then the alternate screen, the keypad's codes
  // and the hidden cursor. (endwin would leave the alternate screen once
  // more, and the main screen's cursor would be restored to where it was
  // before the stop.)
  void TakeTerminalAgain() {
    continued = 0;
    reset_prog_mode();
    std::string take = Capability("smcup") + Capability("smkx") + Capability("civis");
    WriteAll(take.data(), take.size());
    layoutDue_ = true;  // repaint all; the size may have changed meanwhile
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

  // An Esc alone is the Esc key. curses already turned the sequences it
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
  std::string previousLocale_;
  CellGrid grid_;
  CellWriter writer_;
  std::vector<uint16_t> shown_;  // the cells on the terminal, as the grid codes them
  int rows_ = 0, cols_ = 0;
  int firstRow_ = 0;  // where the next redraw starts: the rows left over

  uint64_t nextRedraw_ = 0;
  bool layoutDue_ = false;
  bool keysQueued_ = false;  // the last read stopped before the input ran dry
  bool dead_ = false;
};

}  // namespace

std::unique_ptr<DisplayDevice> OpenTerminalDisplay(const DisplaySettings& /*settings*/, std::string& why) {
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
  auto display = std::make_unique<TerminalDisplay>(terminal, previousLocale);
  if (!display->Start(braille, why)) {
    return nullptr;
  }
  return display;
}
