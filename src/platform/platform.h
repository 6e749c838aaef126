#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/rounding.h"
#include "platform/screen.h"
#include "platform/start_effects.h"
#include "platform/ticks.h"

// A key the command line puts into the buffer before the poll of a frame.
struct ScriptedKey {
  int64_t frame;
  uint8_t code;
  bool operator==(const ScriptedKey&) const = default;
};

// Why the frame loop stopped.
enum class StopReason { None, Escape, FrameLimit, WindowClosed, Signal, DisplayLost };

// Told of what happens between frames, for recordings and saved runs.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  virtual void KeyRead(int64_t frame, uint8_t code) = 0;
  virtual void FrameEnded(int64_t frame, const Screen& screen) = 0;
};

// The services the program runs on, and the session settings that the
// command line adds around the frame loop.
struct Platform {
  Screen screen;
  KeyBuffer keys;
  RandomGenerator random;
  TickCounter ticks;
  Heap heap;
  bool seedGiven = false;  // the seed comes from the command line
  uint32_t seed = 0;       // the seed given, then the seed used
  StartEffects startEffects;

  DisplayKind displayRequest = DisplayKind::Auto;
  DisplaySettings displaySettings;
  std::unique_ptr<DisplayDevice> device;
  DeviceEvents deviceEvents;

  std::vector<ScriptedKey> script;  // in frame order
  size_t scriptNext = 0;
  int64_t frameLimit = 0;  // 0: run until Esc
  double pace = 0;         // frames a second; 0: unpaced
  uint64_t nextFrameDue = 0;
  FrameObserver* observer = nullptr;
  int stopSignal = 0;  // the signal that ended the run, if one did
};

// Starts the services that need it: the tick counter.
void StartPlatformServices(Platform& platform);

// Seeds the generator with the seed given, or else from the time of day,
// and keeps the seed used in `seed`.
void SeedRandomGenerator(Platform& platform);

// Opens the requested display; `why` gets a reason when it does not open,
// and drawing then fails at the first pixel.
void OpenDisplay(Platform& platform, std::string& why);
void CloseDisplay(Platform& platform);

// Between the frame's drawing and its keyboard poll: queues the scripted
// keys of this frame and lets the device show the screen and take input.
void ServeFrame(Platform& platform, int64_t frame);

// Reads one key code for the program, telling the observer.
uint8_t ReadKey(Platform& platform, int64_t frame);

// After the frame's keyboard poll: records, paces, and says whether the
// run must stop and why.
StopReason EndFrame(Platform& platform, int64_t frame, bool escapeRead);
