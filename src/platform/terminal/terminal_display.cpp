// The screen shown in a text terminal: as a picture, pixel for pixel, where
// the terminal takes sixel or kitty images, and as text cells elsewhere.
//
// The frame loop runs tens of thousands of frames a second and must never
// wait, so Update does almost nothing most of the time: it reads a coarse
// clock, and only about 30 times a second lets the painter send what
// changed. ncursesw sets the terminal's modes up and reads and decodes
// keys, but writes nothing to it: its output goes to /dev/null once the
// modes are set, since curses waits (or spins) on a terminal that takes
// nothing. Every byte for the terminal (taking it, clearing it, the
// pictures) goes through the writer that never blocks.
//
// The terminal must always be given back usable: on a normal close, on
// Ctrl-Z (and taken again on fg), and on a crash, through signal handlers
// that restore the saved modes and write the reset sequences themselves.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/display.h"
#include "platform/terminal/abilities.h"
#include "platform/terminal/curses_start.h"
#include "platform/terminal/terminal_facts.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_writer.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/screen_bytes.h"
#include "platform/terminal/terminal_modes.h"
#include "platform/terminal/terminfo.h"
#include "platform/printable.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

constexpr uint64_t kRedrawPeriod = 1000000000u / 30;
constexpr int kEscapeDelayMs = 100;
// While keys are still queued, read more once this much room is free.
constexpr size_t kRoomToDrain = KeyBuffer::kCapacity / 2;
// The default background, which xterm's inner border shows, set black;
// and set back to the terminal's own default.
constexpr char kBlackBackground[] = "\x1b]11;rgb:00/00/00\x1b\\";
constexpr char kDefaultBackground[] = "\x1b]111\x1b\\";

uint64_t CoarseNanoseconds() {
  // The coarse clock costs a few nanoseconds and ticks every few
  // milliseconds: plenty for a 30 Hz cadence, cheap enough for every frame.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// How long the end waits for answers still to come, so that they do not
// land on the shell.
constexpr int kLateAnswersMs = 300;

class TerminalDisplay final : public DisplayDevice {
 public:
  TerminalDisplay(SCREEN* terminal, FILE* cursesOutput, std::string previousLocale)
      : terminal_(terminal), cursesOutput_(cursesOutput), previousLocale_(std::move(previousLocale)) {}

  // Sets the terminal up; false (and `why`) when it cannot show the picture.
  bool Start(TerminalMode mode, std::string& why) {
    SetUpModes();
    SetResetBytes(ResetBytes(true));
    TerminalFacts facts = FactsHere();
    winsize size = WindowSize();
    bool pixelsKnown = size.ws_xpixel > 0 && size.ws_ypixel > 0;
    bool wantPictures = mode == TerminalMode::Sixel || mode == TerminalMode::Kitty;
    TerminalAbilities abilities;
    if (WorthAsking(mode, facts) || wantPictures) {
      abilities = AskQuietly(true, !pixelsKnown, keys_);
    }
    NoteCellSize(size, abilities);
    Drawing drawing = ChooseDrawing(mode, facts, abilities);
    cells_ = MakeCellPainter(CellDrawing(mode, facts) == Drawing::Braille);
    picture_ = drawing == Drawing::Sixel   ? MakeSixelPainter(abilities.sixelWidth, abilities.sixelHeight)
               : drawing == Drawing::Kitty ? MakeKittyPainter()
                                           : nullptr;
    hasAlternateScreen_ = StringCapability("smcup") != nullptr && StringCapability("rmcup") != nullptr;
    blackBorder_ = facts.term.starts_with("xterm") && !facts.multiplexer;
    if (StringCapability("cup") == nullptr) {
      why = "the terminal cannot place the cursor";
      return false;
    }
    out_.Open();
    takeDue_ = true;
    int rows = 0, cols = 0;
    CellsOf(WindowSize(), rows, cols);
    Relayout(rows, cols);
    return true;
  }

  ~TerminalDisplay() override {
    // A lost terminal gets nothing more. A live one gets a bounded time
    // for the rest of the last picture and the reset sequences; curses'
    // own endwin would wait for ever on a terminal stopped by Ctrl-S.
    // One that took nothing in that time has what waits for it dropped,
    // and output stopped by Ctrl-S started again, so that the reset
    // sequences (and the last line) reach it.
    if (!lost_ && !DisplayTerminalLost()) {
      keys_.SwallowLateAnswers(kLateAnswersMs);
      bool whole = out_.Drain(kLastBytesMs);
      std::string reset = ResetBytes(!whole);
      if (!whole || !WriteWithin(reset.data(), reset.size(), kLastBytesMs / 2)) {
        RestartOutput();
        WriteWithin(reset.data(), reset.size(), kLastBytesMs / 4);
      }
    }
    RestoreShellModes();
    delwin(input_);
    delscreen(terminal_);
    std::fclose(cursesOutput_);
    RestoreSignalActions();
    std::setlocale(LC_CTYPE, previousLocale_.c_str());
  }

  bool DrawsOnTerminal() const override { return true; }

  void Update(const Screen& screen, KeyBuffer& keys, DeviceEvents& events) override {
    if (lost_) {
      return;
    }
    uint64_t now = CoarseNanoseconds();
    if (now >= nextRedraw_) {
      nextRedraw_ = now + kRedrawPeriod;
      if (DisplayTerminalLost() || !Redraw(screen)) {
        lost_ = true;
        events.lost = true;
        events.lostReason = "the terminal hung up";
        return;
      }
      ReadKeys(keys);
    } else if (keys_.Queued() && KeyRoom(keys) >= kRoomToDrain) {
      ReadKeys(keys);
    }
  }

 private:
  // curses sets the modes through its own descriptor of the terminal,
  // which then leads to /dev/null: whatever curses writes from here on
  // (the keypad's codes at the first read, colours) goes nowhere. Keys are
  // read through a pad, which curses never refreshes.
  void SetUpModes() {
    cbreak();  // Ctrl-C, Ctrl-Z and Ctrl-\ stay signals from the terminal
    noecho();
    nonl();  // Enter reads as 13, as on a PC
    intrflush(nullptr, FALSE);
    tcgetattr(STDIN_FILENO, &programModes_);
    int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
      dup2(nowhere, fileno(cursesOutput_));
      close(nowhere);
    }
    if (has_colors()) {
      start_color();  // for COLORS, which the cells ask
    }
    input_ = newpad(1, 1);
    nodelay(input_, TRUE);
    keypad(input_, TRUE);
    set_escdelay(kEscapeDelayMs);
    keys_.Start(input_);
  }

  // The cell size in pixels: from the kernel's window size where the
  // terminal keeps it there, else from its answers.
  void NoteCellSize(const winsize& size, const TerminalAbilities& abilities) {
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 && size.ws_row > 0) {
      cellWidth_ = size.ws_xpixel / size.ws_col;
      cellHeight_ = size.ws_ypixel / size.ws_row;
    } else if (abilities.cellWidth > 0 && abilities.cellHeight > 0) {
      cellWidth_ = abilities.cellWidth;
      cellHeight_ = abilities.cellHeight;
    } else if (abilities.areaWidth > 0 && abilities.areaHeight > 0 && size.ws_col > 0 &&
               size.ws_row > 0) {
      cellWidth_ = abilities.areaWidth / size.ws_col;
      cellHeight_ = abilities.areaHeight / size.ws_row;
    }
    cellWidth_ = BoundedCell(cellWidth_, size.ws_col, kLargestAreaWidth);
    cellHeight_ = BoundedCell(cellHeight_, size.ws_row, kLargestAreaHeight);
  }

  // What gives the terminal back: the picture taken off, normal colours,
  // the cursor shown, the main screen; a terminal without one is cleared
  // and the cursor put at its bottom-left, where the last line goes. A
  // picture that may have been `cut` off is ended first (only then: kitty
  // logs a string end that ends nothing).
  std::string ResetBytes(bool cut) const {
    std::string bytes;
    if (active_ != nullptr && active_ != cells_.get()) {
      bytes += (cut ? kStringEnd : "") + active_->Removal() + Capability("clear");
    }
    if (blackBorder_ && taken_) {
      bytes += kDefaultBackground;
    }
    for (const char* name : {"sgr0", "op", "rmkx", "cnorm"}) {
      bytes += Capability(name);
    }
    if (!taken_) {
      return bytes;  // the screen was never taken: leave it as it is
    }
    if (hasAlternateScreen_) {
      return bytes + Capability("rmcup");
    }
    return bytes + Capability("clear") + Capability("cup", rows_ > 0 ? rows_ - 1 : 0, 0);
  }

  // A new size, or the terminal taken again: clear it and draw it all.
  // Nothing is written here: the clear goes out first with the next paint.
  // Only once the writer is idle.
  void Relayout(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    NoteCellSize(WindowSize(), TerminalAbilities{});
    TerminalSize size{rows, cols, cellWidth_, cellHeight_};
    bool cut = out_.CutShort();
    out_.Discard();
    leadIn_ = takeDue_ ? TakeBytes() : "";
    if (active_ != nullptr && active_ != cells_.get()) {
      // A picture cut off is ended, and the old picture taken off before
      // the clear: kitty keeps the part of a picture that a resize moved
      // out of what a clear takes.
      leadIn_ += (cut ? kStringEnd : "") + active_->Removal();
    }
    if (blackBorder_) {
      leadIn_ += kBlackBackground;
    }
    leadIn_ += ClearBytes(rows, cols);
    active_ = picture_ != nullptr && picture_->Layout(size) ? picture_.get() : cells_.get();
    if (active_ == cells_.get()) {
      cells_->Layout(size);
    }
    out_.Reserve(leadIn_.size() + active_->LargestPaint());
    layoutDue_ = false;
  }

  // Sends what changed; false when the terminal is lost.
  bool Redraw(const Screen& screen) {
    if (TakeContinued()) {
      TakeTerminalAgain();
    }
    int rows = 0, cols = 0;
    CellsOf(WindowSize(), rows, cols);
    if (layoutDue_ || rows != rows_ || cols != cols_) {
      if (out_.Busy()) {
        // The old picture's rest is given up, not waited for: the new
        // layout comes with a redraw once the writer has let go.
        out_.Drop();
        layoutDue_ = true;
        return out_.Send();
      }
      Relayout(rows, cols);
    } else if (out_.Busy()) {
      return out_.Send();  // the last redraw is still being written
    }
    out_.Append(leadIn_.data(), leadIn_.size());
    active_->Paint(screen, out_);
    if (out_.Overflowed()) {
      out_.Discard();  // never half a picture: all of it again next time
      layoutDue_ = true;
      return out_.Send();
    }
    if (!leadIn_.empty()) {
      leadIn_.clear();
      if (takeDue_) {
        takeDue_ = false;
        taken_ = true;
      }
      SetResetBytes(ResetBytes(true));  // for a signal, which may cut a picture
    }
    return out_.Send();
  }

  // After Ctrl-Z and fg (or any stop): the stop handler gave the terminal
  // back by hand, so it is taken again the same way: the program's modes
  // now, and the alternate screen, the keypad's codes and the hidden
  // cursor with the next paint. (endwin would leave the alternate screen
  // once more, and the main screen's cursor would be restored to where it
  // was before the stop.)
  void TakeTerminalAgain() {
    tcsetattr(STDIN_FILENO, TCSANOW, &programModes_);
    takeDue_ = true;
    layoutDue_ = true;  // repaint all; the size may have changed meanwhile
  }

  void ReadKeys(KeyBuffer& keys) {
    keys_.Read(keys);
    if (keys_.TakeResize()) {
      layoutDue_ = true;
      nextRedraw_ = 0;
    }
  }

  SCREEN* terminal_;
  FILE* cursesOutput_;  // leads to /dev/null once the modes are set
  WINDOW* input_ = nullptr;
  termios programModes_{};
  std::string previousLocale_;
  std::unique_ptr<TerminalPainter> cells_;
  std::unique_ptr<TerminalPainter> picture_;  // null where pictures are not drawn
  TerminalPainter* active_ = nullptr;         // the picture where it fits, else the cells
  TerminalWriter out_;
  TerminalKeys keys_;
  bool hasAlternateScreen_ = true;
  // xterm paints the border inside its window in the default background:
  // black while the picture shows (where the terminal type says xterm's
  // colour controls work), the terminal's own default again after.
  bool blackBorder_ = false;
  int rows_ = 0, cols_ = 0;
  int cellWidth_ = 0, cellHeight_ = 0;  // 0 where not known

  uint64_t nextRedraw_ = 0;
  std::string leadIn_;    // what goes before the next paint: take, clear
  bool takeDue_ = false;  // the terminal is to be taken with the next paint
  bool taken_ = false;    // it was: the reset leaves the alternate screen
  bool layoutDue_ = false;
  bool lost_ = false;
};

}  // namespace

std::unique_ptr<DisplayDevice> OpenTerminalDisplay(const DisplaySettings& settings, std::string& why) {
  if (!TerminalUsable(why)) {
    return nullptr;
  }
  std::string previousLocale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  // The handlers that give the terminal back go in first: a crash from
  // here on leaves it usable, and curses, which takes Ctrl-Z only where it
  // finds the default action, leaves it to them.
  SaveSignalActions();
  CatchSignals();
  int cursesDescriptor = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  FILE* cursesOutput = cursesDescriptor >= 0 ? fdopen(cursesDescriptor, "w") : nullptr;
  // newterm, unlike initscr, returns on failure instead of exiting.
  SCREEN* terminal = cursesOutput != nullptr ? StartCurses(cursesOutput) : nullptr;
  if (terminal == nullptr) {
    if (cursesOutput != nullptr) {
      std::fclose(cursesOutput);
    }
    RestoreShellModes();
    RestoreSignalActions();
    std::setlocale(LC_CTYPE, previousLocale.c_str());
    why = "the terminal type '" + Printable(std::getenv("TERM")) + "' is not known here";
    return nullptr;
  }
  set_term(terminal);
  auto display = std::make_unique<TerminalDisplay>(terminal, cursesOutput, previousLocale);
  if (!display->Start(settings.terminalMode, why)) {
    return nullptr;
  }
  return display;
}
