#include "driver/effect_steps.h"
#include "driver/program.h"
#include "platform/pc_keys.h"

void RunFramePhases(State& s) {
  EmitterUpdate(s);
  for (const EffectSteps& effect : kEffectSteps) {
    if (s.*effect.on) {
      effect.phase(s);
    }
  }
  s.frameCount = s.frameCount + 1;
}

// Keys are compared exactly: upper case and every other code do nothing.
// Each toggle is followed by its erase pass, whichever way it went.
void HandleKey(State& s, uint8_t key) {
  for (size_t i = 0; i < kEffectCount; ++i) {
    if (key == static_cast<uint8_t>(kEffects[i].key)) {
      s.*kEffectSteps[i].on = !(s.*kEffectSteps[i].on);
      kEffectSteps[i].erasePass(s);
      return;
    }
  }
}

bool PollKeyboard(State& s) {
  if (!KeyWaiting(s.platform.keys)) {
    return false;
  }
  s.lastKey = ReadKey(s);
  HandleKey(s, s.lastKey);
  return s.lastKey == kEscapeCode;
}

StopReason StepFrame(State& s) {
  RunFramePhases(s);
  ServeFrame(s);
  bool escape = PollKeyboard(s);
  return EndFrame(s, escape);
}
