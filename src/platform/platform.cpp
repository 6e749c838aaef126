#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/signals.h"

void StartPlatformServices(Platform& platform) { StartTickCounter(platform.ticks); }

void SeedRandomGenerator(Platform& platform) {
  if (!platform.seedGiven) {
    platform.seed = SeedFromTimeOfDay();
  }
  platform.random.seed = platform.seed;
}

namespace {

std::unique_ptr<DisplayDevice> OpenAutomatic(const DisplaySettings& settings, std::string& why) {
  std::string windowWhy = "no graphical session (DISPLAY and WAYLAND_DISPLAY are unset)";
  if (GraphicalSessionPresent()) {
    if (auto window = OpenWindowDisplay(settings, windowWhy)) {
      return window;
    }
  }
  std::string terminalWhy;
  if (auto terminal = OpenTerminalDisplay(settings, terminalWhy)) {
    return terminal;
  }
  why = "no display found: " + windowWhy + ", and " + terminalWhy;
  return nullptr;
}

}  // namespace

void OpenDisplay(Platform& platform, std::string& why) {
  switch (platform.displayRequest) {
    case DisplayKind::Auto:
      platform.device = OpenAutomatic(platform.displaySettings, why);
      break;
    case DisplayKind::Headless:
      platform.device = OpenHeadlessDisplay(why);
      break;
    case DisplayKind::Window:
      platform.device = OpenWindowDisplay(platform.displaySettings, why);
      break;
    case DisplayKind::Terminal:
      platform.device = OpenTerminalDisplay(platform.displaySettings, why);
      break;
  }
  platform.screen.open = platform.device != nullptr;
  if (platform.screen.open) {
    // A freshly set mode shows background colour 0 everywhere.
    std::memset(platform.screen.pixels, 0, sizeof platform.screen.pixels);
  }
}

void CloseDisplay(Platform& platform) {
  platform.device.reset();
  platform.screen.open = false;
}

void ServeFrame(Platform& platform, int64_t frame) {
  // Scripted keys that do not fit yet wait their turn, in order.
  while (platform.scriptNext < platform.script.size() &&
         platform.script[platform.scriptNext].frame <= frame &&
         PushKeyCode(platform.keys, platform.script[platform.scriptNext].code)) {
    ++platform.scriptNext;
  }
  if (platform.device) {
    size_t before = platform.keys.count;
    platform.device->Update(platform.screen, platform.keys, platform.deviceEvents);
    if (platform.displaySettings.screensaver && platform.keys.count > before) {
      // A screensaver's keys only wake the user's screen: the run ends, and
      // the key is not taken as a command.
      platform.keys.count = before;
      platform.deviceEvents.closeRequested = true;
    }
  }
}

uint8_t ReadKey(Platform& platform, int64_t frame) {
  uint8_t code = ReadKeyCode(platform.keys);
  if (platform.observer != nullptr) {
    platform.observer->KeyRead(frame, code);
  }
  return code;
}

namespace {

// Holds the loop to `pace` frames a second. After a stall (the machine
// slept, the process was stopped) the schedule starts afresh from now
// instead of racing to catch up.
void Pace(Platform& platform) {
  auto period = static_cast<uint64_t>(1e9 / platform.pace);
  uint64_t now = MonotonicNanoseconds();
  if (platform.nextFrameDue == 0 || now > platform.nextFrameDue + period) {
    platform.nextFrameDue = now + period;
    return;
  }
  SleepUntil(platform.ticks, platform.nextFrameDue);
  platform.nextFrameDue += period;
}

}  // namespace

StopReason EndFrame(Platform& platform, int64_t frame, bool escapeRead) {
  if (platform.observer != nullptr) {
    platform.observer->FrameEnded(frame, platform.screen);
  }
  if (escapeRead) {
    return StopReason::Escape;
  }
  if (int number = PendingStopSignal(); number != 0) {
    platform.stopSignal = number;
    return StopReason::Signal;
  }
  if (platform.deviceEvents.lost) {
    return StopReason::DisplayLost;
  }
  if (platform.deviceEvents.closeRequested) {
    return StopReason::WindowClosed;
  }
  if (platform.frameLimit > 0 && frame >= platform.frameLimit) {
    return StopReason::FrameLimit;
  }
  if (platform.pace > 0) {
    Pace(platform);
  }
  return StopReason::None;
}
