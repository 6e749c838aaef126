#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// What the command line asks for. With no arguments the program runs as it
// always has: until Esc, seeded from the time of day, on the best display.
struct Options {
  DisplayKind display = DisplayKind::Auto;
  DisplaySettings displaySettings;
  bool seedGiven = false;
  uint32_t seed = 0;
  int64_t frames = 0;  // 0: until Esc
  std::vector<ScriptedKey> keys;
  std::string dumpPath;
  int32_t fps = 0;  // 0: unpaced
  std::string recordPath;
  int32_t recordEvery = 2;
  std::string saveRunPath;
  std::string replayPath;  // the saved run to read (ApplySavedRun)
  bool help = false;
  bool version = false;
};

// Parses argv; false with `error` set to one line that names the argument
// and says what is expected.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// Adds the saved run `text` (the line --save-run writes: --seed, --frames
// and --keys options) read from `replayPath` to the options of the command
// line. A seed or frame count given in both places is refused, since the
// run would no longer be the one saved; keys given beside it add up with
// the saved ones, after them within a frame.
bool ApplySavedRun(std::string_view text, Options& options, std::string& error);

// Parses a key list, "FRAME:KEY,FRAME:KEY,...", into keys in the order they
// enter the buffer (by frame, and in the order given within a frame).
bool ParseKeyList(std::string_view text, std::vector<ScriptedKey>& keys, std::string& error);

extern const char kUsage[];
extern const char kVersion[];
