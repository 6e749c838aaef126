#pragma once
#include <cstddef>

// The terminal's answers to the questions asked at start (control
// sequences and strings), told from typed keys byte by byte, also when an
// answer comes late, in pieces, or was cut in two by the end of a read: an
// answer is skipped whole, and none of its bytes becomes a key.
//
// Kinds: CSI ("\e[", to a final byte in @ to ~), SS3 ("\eO" and one byte),
// and the strings DCS ("\eP") and APC ("\e_") to the string terminator
// "\e\\", and OSC ("\e]") to it or to BEL.
class SequenceSkipper {
 public:
  enum class State { None, Control, Single, String, Os, StringEscape };

  bool Active() const { return state_ != State::None; }

  // The byte after an Esc: starts skipping the sequence it introduces.
  // False when it introduces none (the Esc was a key of its own).
  bool Begin(int byte);
  // Goes on in the middle of a sequence (a read that stopped inside it).
  void Resume(State state, bool privateControl);

  // The next byte while Active: true when it belonged to the sequence;
  // false when the sequence ended before it (a malformed or overlong one),
  // and the byte is to be read anew.
  bool Take(int byte);

  // True once after an answer to Device Attributes ("\e[?...c") ended:
  // the last question's answer, after which the terminal answers nothing.
  bool TakeDeviceAttributes();

 private:
  void End() { state_ = State::None; }

  State state_ = State::None;
  State string_ = State::None;  // String or Os, while after an Esc inside one
  bool private_ = false;        // a CSI whose parameters began with '?'
  bool first_ = false;          // the next CSI byte is its first
  bool attributes_ = false;
  size_t length_ = 0;
};
