#pragma once
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/terminal/answer_limit.h"
#include "platform/terminal/sequence_skipper.h"

// What the terminal says it can do, asked at start.
struct TerminalAbilities {
  bool answered = false;  // it answered the last question (Device Attributes)
  bool sixel = false;     // a 4 among its attributes
  bool kitty = false;     // it took the kitty graphics protocol's query
  int cellWidth = 0, cellHeight = 0;    // pixels per cell, where it said
  int areaWidth = 0, areaHeight = 0;    // pixels of the text area, where it said
  int sixelWidth = 0, sixelHeight = 0;  // the largest sixel picture, where it said
};

// The questions, each answered in order; the Device Attributes come last,
// and every terminal answers them.
std::string Questions(bool aboutPictures, bool aboutPixels);
// Asked next where the attributes say sixel: the largest sixel picture
// (xterm's XTSMGRAPHICS), which kitty would log as an error.
std::string SixelQuestions();

// Where the bytes read stopped in the middle of an answer (or just after
// an Esc), so that the key reader knows the rest for part of it.
struct AnswerCut {
  bool escape = false;  // the last byte was an Esc
  SequenceSkipper::State state = SequenceSkipper::State::None;
  bool privateControl = false;  // a CSI whose parameters began with '?'
};

// Reads what the terminal sent after the questions: its answers, and any
// keys typed meanwhile, which go to `typed` in order. Every number in an
// answer is taken as at most kLargestNumber.
inline constexpr int kLargestNumber = 65535;
AnswerCut ReadAnswers(std::string_view bytes, TerminalAbilities& abilities, std::string& typed);

// Asks and waits for the answers, at most QuestionMs() (answer_limit.h);
// what was read past the answers goes to `typed`, and `cut` says where the
// reading stopped.
TerminalAbilities AskTerminal(bool aboutPictures, bool aboutPixels, std::string& typed,
                              AnswerCut& cut);

// How the screen is drawn, from what was asked for and what the terminal is.
enum class Drawing { Braille, Blocks, Sixel, Kitty };

struct TerminalFacts {
  std::string term;          // TERM
  bool utf8 = false;         // the locale's character set
  bool multiplexer = false;  // inside tmux or screen
};

// Whether to ask the terminal about pictures at all: only in auto, and not
// where the answer would not help (the Linux console, a multiplexer that
// does not pass pictures on).
bool WorthAsking(TerminalMode mode, const TerminalFacts& facts);

Drawing ChooseDrawing(TerminalMode mode, const TerminalFacts& facts,
                      const TerminalAbilities& abilities);

// The cells for the terminal: braille where the locale has it, blocks on
// the Linux console (its usual fonts have no braille) and elsewhere.
Drawing CellDrawing(TerminalMode mode, const TerminalFacts& facts);
