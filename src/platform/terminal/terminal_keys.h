#pragma once
#include "platform/keyboard.h"

// Keys typed at the terminal, as a PC keyboard gives them: curses reads
// and decodes them; extended keys become 0 and their PC scan code.
class TerminalKeys {
 public:
  // Moves what was typed into the buffer while it has room. Stops at a
  // resize, which the next redraw must see first.
  void Read(KeyBuffer& keys);
  // Keys are still waiting in the terminal (the buffer was full).
  bool Queued() const { return queued_; }
  // A resize was read since the last call.
  bool TakeResize();

 private:
  int AfterEscape(KeyBuffer& keys);
  bool Deliver(int key, KeyBuffer& keys);

  bool queued_ = false;
  bool resized_ = false;
};

// The PC scan code of a curses key, or 0 for keys a PC does not have.
unsigned char ScanCode(int key);
