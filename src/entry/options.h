#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_settings.h"

// What the command line asks for. With no arguments the program runs as it
// always has: until Esc, seeded from the time of day, on the best display.
struct Options {
  DisplayKind display = DisplayKind::Auto;
  DisplaySettings displaySettings;
  bool seedGiven = false;
  uint32_t seed = 0;
  bool effectsGiven = false;
  StartEffects effects;  // which effects are on in the first frame
  int64_t frames = 0;  // 0: until Esc
  std::vector<ScriptedKey> keys;
  std::string dumpPath;
  int32_t fps = 0;  // 0: unpaced
  std::string recordPath;
  int32_t recordEvery = 2;
  std::string saveRunPath;
  std::string replayPath;  // the saved run to read (ApplySavedRun)
  bool windowIdGiven = false;  // --window-id, which XSCREENSAVER_WINDOW does not override
  // The "FPS:" line at the end. Left out in the window xscreensaver hands
  // over, whose output goes only to xscreensaver's log: one line for every
  // time the screen blanked, which nobody asked for.
  bool frameRateReport = true;
  bool help = false;
  bool version = false;
};

// Parses argv; false with `error` set to one line that names the argument
// and says what is expected.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// Adds the saved run `text` (the line --save-run writes: --seed, --frames,
// --keys and --effects options) read from `replayPath` to the options of
// the command line. A seed, frame count or choice of effects given in both
// places is refused, since the run would no longer be the one saved; keys given beside it add up with
// the saved ones, after them within a frame.
bool ApplySavedRun(std::string_view text, Options& options, std::string& error);

// After ParseOptions: the window xscreensaver hands over in its
// environment variable (null when unset), and what a given window or
// screensaver mode implies: the window display and a pace, unless the
// command line says otherwise. False with `error` set for a bad id.
bool ApplyEnvironment(const char* xscreensaverWindow, Options& options, std::string& error);

// The pace of a run nobody watches closely, when --fps does not set one.
inline constexpr int32_t kUnattendedFps = 60;

// Parses a key list, "FRAME:KEY,FRAME:KEY,...", into keys in the order they
// enter the buffer (by frame, and in the order given within a frame).
bool ParseKeyList(std::string_view text, std::vector<ScriptedKey>& keys, std::string& error);
