#include "platform/terminal/sequence_skipper.h"

#include "platform/pc_keys.h"

namespace {

constexpr int kBell = 7;
// Longer than any answer; past this a sequence that never ended (line
// noise, a terminal gone odd) stops swallowing keys.
constexpr size_t kLongestControl = 256;
constexpr size_t kLongestString = 4096;

}  // namespace

bool SequenceSkipper::Begin(int byte) {
  switch (byte) {
    case '[':
      Resume(State::Control, false);
      first_ = true;
      return true;
    case 'O':
      Resume(State::Single, false);
      return true;
    case ']':
      Resume(State::Os, false);
      return true;
    case 'P':
    case '_':
      Resume(State::String, false);
      return true;
    default:
      return false;
  }
}

void SequenceSkipper::Resume(State state, bool privateControl) {
  state_ = state;
  private_ = privateControl;
  first_ = false;
  length_ = 0;
}

bool SequenceSkipper::Take(int byte) {
  ++length_;
  switch (state_) {
    case State::None:
      return false;
    case State::Single:
      End();
      return byte >= 0x20 && byte < 0x7F;
    case State::Control:
      if (first_) {
        private_ = byte == '?';
        first_ = false;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        attributes_ = attributes_ || (private_ && byte == 'c');
        End();
        return true;
      }
      if (byte < 0x20 || byte > 0x3F || length_ > kLongestControl) {
        End();
        return false;
      }
      return true;
    case State::String:
    case State::Os:
      if (byte == kEscapeCode) {
        string_ = state_;
        state_ = State::StringEscape;
      } else if ((state_ == State::Os && byte == kBell) || length_ > kLongestString) {
        End();
      }
      return true;
    case State::StringEscape:
      // "\e\\" ends the string; an Esc followed by anything else ended it
      // already (as terminals take it), and the byte is read anew.
      End();
      return byte == '\\';
  }
  return false;
}

bool SequenceSkipper::TakeDeviceAttributes() {
  bool ended = attributes_;
  attributes_ = false;
  return ended;
}
