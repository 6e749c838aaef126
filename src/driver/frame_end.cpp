// Between a frame's drawing and the next frame: the scripted keys and the
// display's update before the keyboard poll, and after it the observers,
// the reasons to stop and the pace.
#include "driver/program.h"
#include "platform/signals.h"

void ServeFrame(State& s) {
  // Scripted keys that do not fit yet wait their turn, in order.
  const std::vector<ScriptedKey>& script = s.run.script;
  while (s.scriptNext < script.size() && script[s.scriptNext].frame <= s.frameCount &&
         PushKeyCode(s.platform.keys, script[s.scriptNext].code)) {
    ++s.scriptNext;
  }
  if (s.device) {
    size_t before = s.platform.keys.count;
    s.device->Update(s.platform.screen, s.platform.keys, s.deviceEvents);
    if (s.run.displaySettings.screensaver && s.platform.keys.count > before) {
      // A screensaver's keys only wake the user's screen: the run ends, and
      // the key is not taken as a command.
      s.platform.keys.count = before;
      s.deviceEvents.closeRequested = true;
    }
  }
}

uint8_t ReadKey(State& s) {
  uint8_t code = ReadKeyCode(s.platform.keys);
  for (FrameObserver* observer : s.run.observers) {
    observer->KeyRead(s.frameCount, code);
  }
  return code;
}

namespace {

// Holds the loop to the run's pace, from the first frame on: each frame
// is shown for its whole period before the next begins. After a stall
// (the machine slept, the process was stopped) the schedule starts afresh
// from now instead of racing to catch up.
void Pace(State& s) {
  auto period = static_cast<uint64_t>(1e9 / s.run.pace);
  uint64_t now = MonotonicNanoseconds();
  if (s.nextFrameDue == 0 || now > s.nextFrameDue + period) {
    s.nextFrameDue = now + period;
  }
  SleepUnlessStopped(s.nextFrameDue);
  s.nextFrameDue += period;
}

// Why the run must stop after this frame, if it must: Esc first, then a
// stop signal, the display's end, and the frame limit.
StopReason StopAfterFrame(State& s, bool escapeRead) {
  if (escapeRead) {
    return StopReason::Escape;
  }
  if (int number = PendingStopSignal(); number != 0) {
    s.stopSignal = number;
    return StopReason::Signal;
  }
  if (s.deviceEvents.lost) {
    return StopReason::DisplayLost;
  }
  if (s.deviceEvents.closeRequested) {
    return StopReason::WindowClosed;
  }
  if (s.run.frameLimit > 0 && s.frameCount >= s.run.frameLimit) {
    return StopReason::FrameLimit;
  }
  return StopReason::None;
}

}  // namespace

StopReason EndFrame(State& s, bool escapeRead) {
  for (FrameObserver* observer : s.run.observers) {
    observer->FrameEnded(s.frameCount, s.platform.screen);
  }
  StopReason reason = StopAfterFrame(s, escapeRead);
  if (reason == StopReason::None && s.run.pace > 0) {
    Pace(s);
  }
  return reason;
}
