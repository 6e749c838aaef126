/*
 * Finds out through escape sequences what the terminal can draw, and chooses the drawing from
 * that. AskTerminal sends its questions through Exchange, which collects input until the last
 * answer or the deadline; ReadAnswers then sorts the bytes into abilities and typed keys. Where
 * the first round reports sixel, a second one asks for the largest picture. ChooseDrawing weighs
 * the result against the mode and the terminal's facts.
 */
#include "platform/terminal/abilities.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/parse_number.h"
#include "platform/terminal/terminal_writer.h"
#include "platform/ticks.h"

namespace {

// With a=q the terminal only checks the 1 x 1 picture (s and v) and answers, without showing it.
constexpr char kKittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// xterm's XTSMGRAPHICS: the largest sixel picture it takes (xterm cuts
// larger pictures off, 1000 x 1000 unless told otherwise). Its "geometry
// in force" would be no larger than the window at start, however large
// the window is made later.
constexpr char kSixelGeometry[] = "\x1b[?2;4;0S";
// The answer to 16t starts with 6 and that to 14t with 4, which is how ReadControl tells them
// apart.
constexpr char kCellPixels[] = "\x1b[16t";
constexpr char kAreaPixels[] = "\x1b[14t";
constexpr char kDeviceAttributes[] = "\x1b[c";

// Splits at semicolons, with 0 for an empty parameter: "4;;7" gives 4, 0, 7, and empty text a
// single 0. Callers may therefore read the first element unchecked. Characters other than digits
// and semicolons are skipped.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      // No size a terminal means is larger; a larger number would overflow.
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), kLargestNumber);
    }
  }
  return numbers;
}

// A CSI answer: its parameters and final byte. False for anything else.
bool ReadControl(std::string_view parameters, char final, TerminalAbilities& abilities) {
  if (final == 'c' && parameters.starts_with('?')) {
    std::vector<int> attributes = Numbers(parameters.substr(1));
    abilities.answered = true;
    // The first parameter is the terminal's class, not an attribute: "?62;4;22" reports sixel by
    // its second number.
    for (size_t i = 1; i < attributes.size(); ++i) {
      abilities.sixel = abilities.sixel || attributes[i] == 4;
    }
    return true;
  }
  if (final == 'S' && parameters.starts_with('?')) {
    std::vector<int> numbers = Numbers(parameters.substr(1));
    // The second number is the status, 0 for success: "?2;0;1000;800" sets a width of 1000 and a
    // height of 800. After a refusal the sizes stay as they were.
    if (numbers.size() == 4 && numbers[0] == 2 && numbers[1] == 0) {
      abilities.sixelWidth = numbers[2];
      abilities.sixelHeight = numbers[3];
    }
    return true;  // an answer, a refusal too
  }
  if (final == 't') {
    std::vector<int> numbers = Numbers(parameters);
    // Height comes before width: "6;20;10" means cells 20 pixels high and 10 wide.
    if (numbers.size() == 3 && (numbers[0] == 6 || numbers[0] == 4)) {
      (numbers[0] == 6 ? abilities.cellHeight : abilities.areaHeight) = numbers[1];
      (numbers[0] == 6 ? abilities.cellWidth : abilities.areaWidth) = numbers[2];
      return true;
    }
  }
  return false;
}

}  // namespace

std::string Questions(bool aboutPictures, bool aboutPixels) {
  std::string questions = aboutPictures ? kKittyQuery : "";
  if (aboutPixels) {
    questions += std::string(kCellPixels) + kAreaPixels;
  }
  return questions + kDeviceAttributes;
}

std::string SixelQuestions() { return std::string(kSixelGeometry) + kDeviceAttributes; }

// Walks the bytes once. Recognised answers are consumed, an unfinished sequence at the end is
// described in the returned cut and kept out of `typed`, and everything else is passed on as keys.
AnswerCut ReadAnswers(std::string_view bytes, TerminalAbilities& abilities, std::string& typed) {
  AnswerCut cut;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] != '\x1b') {
      typed.push_back(bytes[at++]);
      continue;
    }
    // This may be the Esc key or the start of an answer whose rest has not come, so the caller is
    // told instead of a key being recorded.
    if (at + 1 == bytes.size()) {
      cut.escape = true;
      break;
    }
    char kind = bytes[at + 1];
    if (kind == '_' || kind == 'P' || kind == ']') {  // a string, to its terminator
      size_t end = bytes.find("\x1b\\", at + 2);
      // Only a string begun with ']' may also end in a bell. npos is the largest value, so the
      // smaller of the two is the terminator that comes first, or npos when there is neither.
      size_t bell = kind == ']' ? bytes.find('\a', at + 2) : std::string_view::npos;
      size_t stop = std::min(end, bell);
      if (stop == std::string_view::npos) {
        // A last Esc may be the first half of the terminator, so the reader must expect the
        // backslash next.
        cut.state = bytes.back() == '\x1b' && bytes.size() > at + 2 ? SequenceSkipper::State::StringEscape
                    : kind == ']'                                   ? SequenceSkipper::State::Os
                                                                    : SequenceSkipper::State::String;
        break;
      }
      std::string_view body = bytes.substr(at + 2, stop - at - 2);
      if (kind == '_' && body.starts_with('G')) {
        // The kitty protocol puts an error message in the place of OK when it refuses.
        abilities.kitty = abilities.kitty || body.find(";OK") != std::string_view::npos;
      }
      at = stop + (stop == bell ? 1 : 2);
      continue;
    }
    if (kind == '[') {
      size_t final = at + 2;
      // Passes over parameter and intermediate bytes, up to the final byte.
      while (final < bytes.size() && bytes[final] >= 0x20 && bytes[final] <= 0x3F) {
        ++final;
      }
      if (final == bytes.size()) {
        cut.state = SequenceSkipper::State::Control;
        cut.privateControl = at + 2 < bytes.size() && bytes[at + 2] == '?';
        break;
      }
      if (bytes[final] >= 0x40 && bytes[final] <= 0x7E &&
          ReadControl(bytes.substr(at + 2, final - at - 2), bytes[final], abilities)) {
        at = final + 1;
        continue;
      }
    }
    // Not an answer: the Esc goes to `typed` and the bytes after it follow one by one, so an arrow
    // key such as Esc [ A arrives whole.
    typed.push_back(bytes[at++]);
  }
  return cut;
}

namespace {

// Sends `questions` and gathers what comes back until the Device
// Attributes' answer (or the deadline); false when nothing could be sent.
bool Exchange(const std::string& questions, long long deadline, std::string& answers) {
  // More than all the answers and a paste of type-ahead; the rest stays
  // for the key reader.
  constexpr size_t kMostRead = 16384;
  long long left = deadline - MonotonicMilliseconds();
  if (left <= 0 || !WriteWithin(questions.data(), questions.size(), static_cast<int>(left))) {
    return false;
  }
  // The answer to the last question ends with "c", after all the others.
  while (true) {
    // Everything is read again from the start into throwaway values, so an answer split between
    // two reads is recognised once its rest is there. The caller does the reading that counts.
    TerminalAbilities sofar;
    std::string ignored;
    ReadAnswers(answers, sofar, ignored);
    left = deadline - MonotonicMilliseconds();
    if (sofar.answered || left <= 0 || answers.size() >= kMostRead) {
      break;
    }
    pollfd in{STDIN_FILENO, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the deadline decides.
    if (poll(&in, 1, static_cast<int>(left)) <= 0) {
      continue;
    }
    char chunk[256];
    ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    // At the end of input or on an error, what has come so far is still handed to the caller.
    if (got <= 0) {
      break;
    }
    answers.append(chunk, static_cast<size_t>(got));
  }
  return true;
}

}  // namespace

int QuestionMs() {
  const char* text = std::getenv(kAnswerLimitVariable);
  int milliseconds = 0;
  if (text == nullptr || !ParseNumber<int>(text, 1, 60000, milliseconds)) {
    return kQuestionMs;
  }
  return milliseconds;
}

TerminalAbilities AskTerminal(bool aboutPictures, bool aboutPixels, std::string& typed,
                              AnswerCut& cut) {
  TerminalAbilities abilities;
  // One deadline covers both rounds: if the first takes 100 of 150 ms, the second has 50 left.
  long long deadline = MonotonicMilliseconds() + QuestionMs();
  std::string answers;
  if (!Exchange(Questions(aboutPictures, aboutPixels), deadline, answers)) {
    return abilities;
  }
  cut = ReadAnswers(answers, abilities, typed);
  if (aboutPictures && abilities.sixel && abilities.answered) {
    std::string more;
    // Kept apart so that the second round changes nothing but the sixel sizes, which stay 0 when
    // no answer gives them.
    TerminalAbilities sixel;
    if (Exchange(SixelQuestions(), deadline, more)) {
      cut = ReadAnswers(more, sixel, typed);
    }
    abilities.sixelWidth = sixel.sixelWidth;
    abilities.sixelHeight = sixel.sixelHeight;
  }
  return abilities;
}

bool WorthAsking(TerminalMode mode, const TerminalFacts& facts) {
  // The prefix also covers variants such as "linux-16color".
  return mode == TerminalMode::Auto && !facts.multiplexer && !facts.term.starts_with("linux");
}

Drawing CellDrawing(TerminalMode mode, const TerminalFacts& facts) {
  // Braille asked for by name is used whatever the locale or terminal.
  if (mode == TerminalMode::Braille) {
    return Drawing::Braille;
  }
  if (mode == TerminalMode::Blocks || facts.term.starts_with("linux") || !facts.utf8) {
    return Drawing::Blocks;
  }
  return Drawing::Braille;
}

Drawing ChooseDrawing(TerminalMode mode, const TerminalFacts& facts,
                      const TerminalAbilities& abilities) {
  // Sixel and kitty asked for by name are taken without looking at the abilities; only auto
  // depends on the answers.
  switch (mode) {
    case TerminalMode::Sixel:
      return Drawing::Sixel;
    case TerminalMode::Kitty:
      return Drawing::Kitty;
    case TerminalMode::Auto:
      // kitty's colours are exact; sixel's are in whole percent.
      if (WorthAsking(mode, facts) && abilities.kitty) {
        return Drawing::Kitty;
      }
      if (WorthAsking(mode, facts) && abilities.sixel) {
        return Drawing::Sixel;
      }
      return CellDrawing(mode, facts);
    default:
      return CellDrawing(mode, facts);
  }
}
