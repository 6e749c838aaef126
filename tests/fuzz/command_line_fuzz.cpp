// Fuzzes the whole command line: the input is split at NUL bytes into the
// arguments. What parses is also run for a few frames on the in-memory
// display, with its keys, so that any accepted option is exercised.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "entry/options.h"
#include "driver/program.h"

namespace {

constexpr int32_t kMostFrames = 4;

void RunBriefly(const Options& options) {
  auto s = std::make_unique<State>();
  s->run.display = DisplayKind::Headless;
  s->run.seedGiven = true;
  s->run.seed = options.seed;
  s->run.script = options.keys;
  s->run.frameLimit =
      options.frames > 0 && options.frames < kMostFrames ? options.frames : kMostFrames;
  std::string why;
  Startup(*s, why);
  while (StepFrame(*s) == StopReason::None) {
  }
  StopClock(*s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"particles"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) {
    argv.push_back(w.c_str());
  }
  Options options;
  std::string error;
  bool parsed = ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
  // A --replay value stands for the saved run's text itself, so that the
  // saved-run parser is fuzzed with the command line it joins.
  if (parsed && !options.replayPath.empty()) {
    std::string text = options.replayPath;
    parsed = ApplySavedRun(text, options, error);
  }
  if (parsed) {
    RunBriefly(options);
  } else if (error.empty() || error.find('\n') != std::string::npos) {
    __builtin_trap();  // every refusal is one line that says why
  }
  return 0;
}
