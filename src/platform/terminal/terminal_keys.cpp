#include "platform/terminal/terminal_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/pc_keys.h"

namespace {

constexpr int kEscape = 27;
// A key may take three places: an Esc followed by an extended key.
constexpr size_t kRoomForAKey = 3;
// The longest escape sequence skipped when curses does not know it.
constexpr int kLongestUnknownSequence = 16;
// The longest string (a terminal's late answer to a question) skipped.
constexpr int kLongestString = 256;

// The PC scan code of function key `number` as curses counts them, or 0.
unsigned char FunctionKeyScanCode(int number) {
  // xterm numbers F13-F24 as Shift+F1-F12, F25-F36 Ctrl, F37-F48
  // Ctrl+Shift (no PC code), F49-F60 Alt.
  constexpr PcModifier kGroups[5] = {PcModifier::None, PcModifier::Shift, PcModifier::Ctrl,
                                     PcModifier::None, PcModifier::Alt};
  int group = (number - 1) / 12;
  int key = (number - 1) % 12;
  if (group > 4 || group == 3) {
    return 0;
  }
  auto functionKey = static_cast<PcExtended>(static_cast<int>(PcExtended::F1) + key);
  return PcScanCode(functionKey, kGroups[group]);
}

// CSI and SS3 sequences curses did not know: the rest of one is skipped.
void SkipSequence(int introducer) {
  for (int skipped = 0; skipped < kLongestUnknownSequence; ++skipped) {
    int key = wgetch(stdscr);
    // SS3 ("\eO") has one final character; CSI ends at one in @ to ~.
    if (key == ERR || introducer == 'O' || (key >= 0x40 && key <= 0x7E)) {
      return;
    }
  }
}

// A string (APC "\e_", DCS "\eP") runs to the string terminator "\e\\".
void SkipString() {
  int last = 0;
  for (int skipped = 0; skipped < kLongestString; ++skipped) {
    int key = wgetch(stdscr);
    if (key == ERR || (last == kEscape && key == '\\')) {
      return;
    }
    last = key;
  }
}

}  // namespace

unsigned char ScanCode(int key) {
  // The keypad's corners and centre (A1 to C3) as a PC's keypad gives them.
  static constexpr struct {
    int key;
    PcExtended pcKey;
  } kKeys[] = {{KEY_UP, PcExtended::Up},       {KEY_DOWN, PcExtended::Down},
               {KEY_LEFT, PcExtended::Left},   {KEY_RIGHT, PcExtended::Right},
               {KEY_HOME, PcExtended::Home},   {KEY_END, PcExtended::End},
               {KEY_PPAGE, PcExtended::PageUp}, {KEY_NPAGE, PcExtended::PageDown},
               {KEY_IC, PcExtended::Insert},   {KEY_DC, PcExtended::Delete},
               {KEY_A1, PcExtended::Home},     {KEY_A3, PcExtended::PageUp},
               {KEY_B2, PcExtended::Centre},   {KEY_C1, PcExtended::End},
               {KEY_C3, PcExtended::PageDown}, {KEY_BTAB, PcExtended::BackTab}};
  for (const auto& entry : kKeys) {
    if (entry.key == key) {
      return PcScanCode(entry.pcKey);
    }
  }
  if (key >= KEY_F(1) && key <= KEY_F(60)) {
    return FunctionKeyScanCode(key - KEY_F0);
  }
  return 0;
}

bool TerminalKeys::TakeResize() {
  bool resized = resized_;
  resized_ = false;
  return resized;
}

void TerminalKeys::Read(KeyBuffer& keys) {
  for (size_t read = 0; read < KeyBuffer::kCapacity; ++read) {
    if (KeyRoom(keys) < kRoomForAKey) {
      queued_ = true;
      return;
    }
    int key = wgetch(stdscr);
    if (key == ERR) {
      queued_ = false;
      return;
    }
    if (key == kEscape) {
      key = AfterEscape(keys);
    }
    if (key != ERR && !Deliver(key, keys)) {
      queued_ = true;  // a resize: lay out before reading on
      return;
    }
  }
  queued_ = true;
}

// An Esc alone is the Esc key. curses already turned the sequences it
// knows into keys; the start of one it does not know ("\e[", "\eO"), or a
// terminal's late answer, is skipped with the rest of it instead of
// reading as Esc. Returns the key after the Esc, or ERR when none is left
// to deliver.
int TerminalKeys::AfterEscape(KeyBuffer& keys) {
  int next = wgetch(stdscr);
  if (next == '[' || next == 'O') {
    SkipSequence(next);
    return ERR;
  }
  if (next == '_' || next == 'P') {
    SkipString();
    return ERR;
  }
  PushKeyCode(keys, kEscape);
  return next;
}

bool TerminalKeys::Deliver(int key, KeyBuffer& keys) {
  if (key == KEY_RESIZE) {
    resized_ = true;
    return false;
  }
  if (key == KEY_BACKSPACE || key == 127) {
    PushKeyCode(keys, 8);
  } else if (key == KEY_ENTER) {
    PushKeyCode(keys, 13);
  } else if (key >= 0 && key < 128) {
    PushKeyCode(keys, static_cast<uint8_t>(key));
  } else if (unsigned char scanCode = ScanCode(key); scanCode != 0) {
    PushExtendedKey(keys, scanCode);
  }
  return true;
}
