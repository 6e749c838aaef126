#include "platform/terminal/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/pc_keys.h"
#include "platform/ticks.h"

namespace {

// A key may take three places: an Esc followed by an extended key.
constexpr size_t kRoomForAKey = 3;
// The longest key sequence looked up in the terminal's key definitions.
constexpr size_t kLongestKeySequence = 16;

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

// The curses key that `bytes` starts with, as the terminal's key
// definitions give it, and its length; 0 when none.
int DefinedKey(std::string_view bytes, size_t& length) {
  char sequence[kLongestKeySequence + 1];
  for (length = std::min(bytes.size(), kLongestKeySequence); length > 1; --length) {
    bytes.copy(sequence, length);
    sequence[length] = '\0';
    if (int key = key_defined(sequence); key > 0) {
      return key;
    }
  }
  return 0;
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

void TerminalKeys::TypedAhead(std::string_view bytes, const AnswerCut& cut, bool answered) {
  DecodeTypedAhead(bytes);
  escapeCut_ = cut.escape;
  if (cut.state != SequenceSkipper::State::None) {
    skipper_.Resume(cut.state, cut.privateControl);
  }
  answersDue_ = !answered;
}

// Decodes as curses would: the terminal's own key sequences become keys,
// others are skipped whole, and an Esc followed by none is the Esc key.
void TerminalKeys::DecodeTypedAhead(std::string_view bytes) {
  SequenceSkipper skipper;
  while (!bytes.empty()) {
    auto byte = static_cast<unsigned char>(bytes.front());
    if (skipper.Active() && skipper.Take(byte)) {
      bytes.remove_prefix(1);
      continue;
    }
    size_t length = 1;
    if (byte == kEscapeCode && bytes.size() > 1) {
      if (int key = DefinedKey(bytes, length); key > 0) {
        Deliver(key, ahead_);
      } else if (skipper.Begin(static_cast<unsigned char>(bytes[1]))) {
        length = 2;
      } else {
        Deliver(kEscapeCode, ahead_);
      }
    } else {
      Deliver(byte, ahead_);
    }
    bytes.remove_prefix(length);
  }
}

void TerminalKeys::Read(KeyBuffer& keys) {
  while (KeyWaiting(ahead_) && KeyRoom(keys) > 0) {
    PushKeyCode(keys, ReadKeyCode(ahead_));
  }
  if (KeyWaiting(ahead_)) {
    return;  // keys typed later come after these
  }
  for (size_t read = 0; read < KeyBuffer::kCapacity; ++read) {
    if (KeyRoom(keys) < kRoomForAKey) {
      queued_ = true;
      return;
    }
    int key = wgetch(input_);
    if (key == ERR) {
      queued_ = false;
      return;
    }
    if (key == KEY_RESIZE) {
      resized_ = true;
      queued_ = true;  // lay out before reading on
      return;
    }
    Take(key, keys);
  }
  queued_ = true;
}

// One byte or key from curses: part of an answer (skipped), an Esc (the
// key alone, or the start of a sequence curses does not know), or a key.
void TerminalKeys::Take(int key, KeyBuffer& keys) {
  if (skipper_.Active()) {
    bool skipped = skipper_.Take(key);
    answersDue_ = answersDue_ && !skipper_.TakeDeviceAttributes();
    if (skipped) {
      return;
    }
  }
  if (escapeCut_) {
    // The reading at start stopped just after an Esc: the start of an
    // answer, never the Esc key.
    escapeCut_ = false;
    if (key != kEscapeCode && skipper_.Begin(key)) {
      return;
    }
  }
  if (key == kEscapeCode) {
    int next = wgetch(input_);
    if (next != ERR && skipper_.Begin(next)) {
      return;
    }
    PushKeyCode(keys, kEscapeCode);
    if (next == ERR) {
      return;
    }
    key = next;
  }
  Deliver(key, keys);
}

bool TerminalKeys::Deliver(int key, KeyBuffer& keys) {
  if (key == KEY_BACKSPACE || key == 127) {
    return PushKeyCode(keys, 8);
  }
  if (key == KEY_ENTER) {
    return PushKeyCode(keys, 13);
  }
  if (key >= 0 && key < 128) {
    return PushKeyCode(keys, static_cast<uint8_t>(key));
  }
  if (unsigned char scanCode = ScanCode(key); scanCode != 0) {
    return PushExtendedKey(keys, scanCode);
  }
  return true;
}

void TerminalKeys::SwallowLateAnswers(int ms) {
  if (!answersDue_ && !skipper_.Active()) {
    return;
  }
  // Byte by byte, straight from the terminal, so that nothing typed after
  // the last answer is taken from the shell.
  long long deadline = MonotonicMilliseconds() + ms;
  while (answersDue_ || skipper_.Active()) {
    long long left = deadline - MonotonicMilliseconds();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (left <= 0 || poll(&in, 1, static_cast<int>(left)) <= 0 || (in.revents & POLLIN) == 0) {
      return;
    }
    unsigned char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) != 1) {
      return;
    }
    if (!skipper_.Active()) {
      if (byte == kEscapeCode) {
        unsigned char next = 0;
        if (poll(&in, 1, 10) <= 0 || read(STDIN_FILENO, &next, 1) != 1) {
          return;
        }
        skipper_.Begin(next);
      }
      continue;
    }
    skipper_.Take(byte);
    answersDue_ = answersDue_ && !skipper_.TakeDeviceAttributes();
  }
}
