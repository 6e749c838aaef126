#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/screen.h"
#include "platform/effect_table.h"

// A key the command line puts into the buffer before the poll of a frame.
struct ScriptedKey {
  int64_t frame;
  uint8_t code;
  bool operator==(const ScriptedKey&) const = default;
};

struct RunSettings;

// Told of a run as it goes: each output file, the page's share link, the
// page's GIF. A run tells every one of its observers, in order.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // Once the display is open; false with `error` to end the run before
  // its first frame.
  virtual bool RunStarted(const RunSettings&, const DisplayDevice&, std::string&) { return true; }
  virtual void KeyRead(int64_t /*frame*/, uint8_t /*code*/) {}
  virtual void FrameEnded(int64_t /*frame*/, const Screen&) {}
  // After the last frame, before the display closes: each failure to keep
  // what was asked adds one message to `errors`.
  virtual void RunEnded(const Screen&, uint32_t /*seed*/, int64_t /*frames*/,
                        std::vector<std::string>& /*errors*/) {}
};

// What a run is asked to do, set by the command line or the page before
// start-up; the engine reads it and never changes it. With nothing set it
// is the program as it always was: seeded from the time of day, on the
// display found, until Esc, unpaced.
struct RunSettings {
  bool seedGiven = false;
  uint32_t seed = 0;
  StartEffects startEffects;  // which effects are on in the first frame
  DisplayKind display = DisplayKind::Auto;
  DisplaySettings displaySettings;
  std::vector<ScriptedKey> script;  // in frame order
  int64_t frameLimit = 0;           // 0: run until Esc
  double pace = 0;                  // frames a second; 0: unpaced
  std::vector<FrameObserver*> observers;  // told of the run in this order
  bool frameRateReport = true;  // the "FPS:" line at the end
};
