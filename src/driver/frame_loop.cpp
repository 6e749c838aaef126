#include "driver/program.h"
#include "effects/fountain.h"
#include "effects/rocket.h"
#include "effects/snow.h"
#include "effects/swirl.h"

namespace {
constexpr uint8_t kEscape = 27;
}

void RunFramePhases(State& s) {
  EmitterUpdate(s);
  if (s.snowOn) {
    SnowPhase(s);
  }
  if (s.fireworksOn) {
    FireworksPhase(s);
  }
  if (s.fountainsOn) {
    FountainPhase(s);
  }
  if (s.swirlOn) {
    SwirlPhase(s);
  }
  s.frameCount = s.frameCount + 1;
}

// Keys are compared exactly: upper case and every other code do nothing.
// Each toggle is followed by its erase pass, whichever way it went.
void HandleKey(State& s, uint8_t key) {
  switch (key) {
    case 's':
      s.snowOn = !s.snowOn;
      SnowErasePass(s);
      break;
    case 'f':
      s.fireworksOn = !s.fireworksOn;
      FireworksErasePass(s);
      break;
    case 'u':
      s.fountainsOn = !s.fountainsOn;
      FountainErasePass(s);
      break;
    case 'a':
      s.swirlOn = !s.swirlOn;
      SwirlErasePass(s);
      break;
    default:
      break;
  }
}

bool PollKeyboard(State& s) {
  if (!KeyWaiting(s.platform.keys)) {
    return false;
  }
  s.lastKey = ReadKey(s);
  HandleKey(s, s.lastKey);
  return s.lastKey == kEscape;
}

StopReason StepFrame(State& s) {
  RunFramePhases(s);
  ServeFrame(s);
  bool escape = PollKeyboard(s);
  return EndFrame(s, escape);
}
