#pragma once
#include <string_view>

#include "platform/keyboard.h"
#include "platform/terminal/abilities.h"
#include "platform/terminal/sequence_skipper.h"

struct _win_st;

// Keys typed at the terminal, as a PC keyboard gives them: curses reads
// and decodes them; extended keys become 0 and their PC scan code. The
// terminal's answers to the questions asked at start never become keys,
// however late or in however many pieces they come.
class TerminalKeys {
 public:
  // Reads through `input`, a window curses never draws (a pad), so that
  // reading never makes curses write to the terminal.
  void Start(_win_st* input) { input_ = input; }

  // What was typed while the terminal was asked, read past its answers:
  // decoded into a buffer of its own, the size of the key buffer, and
  // handed out before anything typed later, each key once. Keys beyond
  // what the buffer holds are dropped, as a full PC buffer drops them.
  // `cut` says where the reading stopped; `answered`, whether the last
  // answer came (else the rest of the answers may still come).
  void TypedAhead(std::string_view bytes, const AnswerCut& cut, bool answered);

  // Moves what was typed into the buffer while it has room. Stops at a
  // resize, which the next redraw must see first.
  void Read(KeyBuffer& keys);
  // Keys are still waiting in the terminal (the buffer was full).
  bool Queued() const { return queued_ || KeyWaiting(ahead_); }
  // A resize was read since the last call.
  bool TakeResize();

  // At the end: reads and drops what is left of the answers, for at most
  // `ms`, so that they do not land on the shell after the run.
  void SwallowLateAnswers(int ms);

 private:
  void Take(int key, KeyBuffer& keys);
  bool Deliver(int key, KeyBuffer& keys);
  void DecodeTypedAhead(std::string_view bytes);

  _win_st* input_ = nullptr;
  KeyBuffer ahead_;
  SequenceSkipper skipper_;
  bool escapeCut_ = false;     // an Esc was the last byte read while asking
  bool answersDue_ = false;    // the last answer has not come yet
  bool queued_ = false;
  bool resized_ = false;
};

// The PC scan code of a curses key, or 0 for keys a PC does not have.
unsigned char ScanCode(int key);
