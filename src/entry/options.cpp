#include "entry/options.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "entry/option_values.h"

namespace {

// A GIF in a file named .png would be opened as the wrong kind of picture.
bool EndsInGif(std::string_view name) {
  constexpr std::string_view kSuffix = ".gif";
  if (name.size() <= kSuffix.size()) {
    return false;
  }
  std::string_view end = name.substr(name.size() - kSuffix.size());
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    if ((end[i] | 0x20) != kSuffix[i]) {
      return false;
    }
  }
  return name[name.size() - kSuffix.size() - 1] != '/';
}

// Applies one option that takes a value.
bool ApplyValue(std::string_view name, std::string_view value, Options& options,
                std::string& error) {
  auto expect = [&](const char* what) {
    error = std::string(name) + ": expected " + what + ", got '" + Printable(value) + "'";
    return false;
  };
  if (name == "--display") {
    return ParseDisplay(value, options.display) || expect("auto, window, terminal or headless");
  }
  if (name == "--terminal-mode") {
    return ParseTerminalMode(value, options.displaySettings.terminalMode) ||
           expect("auto, sixel, kitty, braille or blocks");
  }
  if (name == "--seed") {
    options.seedGiven = true;
    return ParseNumber<uint32_t>(value, 0, std::numeric_limits<uint32_t>::max(), options.seed) ||
           expect("a whole number from 0 to 4294967295");
  }
  if (name == "--effects") {
    // Values add up: an effect starts on only if each of them names it.
    options.effectsGiven = true;
    return ApplyEffectLetters(value, options.effects) ||
           expect("the effects that start on as letters, each once: s snow, f fireworks, "
                  "u fountains, a swirl; or none");
  }
  if (name == "--frames") {
    return ParseNumber<int64_t>(value, 1, kMaxFrame, options.frames) ||
           expect("a whole number from 1 to 9223372036854775807");
  }
  if (name == "--keys") {
    // Lists add up: a saved run too long for one argument comes as several.
    // They are put in frame order once all are read (SortKeys).
    std::vector<ScriptedKey> keys;
    if (!ParseKeyList(value, keys, error)) {
      return false;
    }
    options.keys.insert(options.keys.end(), keys.begin(), keys.end());
    return true;
  }
  if (name == "--fps") {
    return ParseNumber<int32_t>(value, 1, 1000000, options.fps) ||
           expect("a whole number from 1 to 1000000");
  }
  if (name == "--window-id") {
    options.windowIdGiven = true;
    return ParseWindowId(value, options.displaySettings.windowId) ||
           expect("a window id, decimal or 0x hex");
  }
  if (name == "--scale") {
    return ParseScale(value, options.displaySettings.scale) || expect("integer or fit");
  }
  if (name == "--renderer") {
    return ParseRenderer(value, options.displaySettings.renderer) || expect("auto, gpu or software");
  }
  if (name == "--record-every") {
    return ParseNumber<int32_t>(value, 1, 1000000, options.recordEvery) ||
           expect("a whole number from 1 to 1000000");
  }
  if (name == "--replay" && !options.replayPath.empty()) {
    error = "--replay: given twice; one saved run is replayed at a time";
    return false;
  }
  if (name == "--dump" || name == "--record" || name == "--save-run" || name == "--replay") {
    if (value.empty()) {
      return expect("a file name");
    }
    if (name == "--record" && !EndsInGif(value)) {
      error = "--record: the recording is a GIF, so its name must end in .gif, got '" +
              PrintableName(value) + "'";
      return false;
    }
    std::string& path = name == "--dump"       ? options.dumpPath
                        : name == "--record"   ? options.recordPath
                        : name == "--save-run" ? options.saveRunPath
                                               : options.replayPath;
    path = value;
    return true;
  }
  error = "unknown option '" + Printable(name) + "' (see --help)";
  return false;
}

bool TakesValue(std::string_view name) {
  for (const char* known : {"--display", "--terminal-mode", "--seed", "--effects", "--frames", "--keys", "--fps",
                            "--dump", "--record", "--record-every", "--save-run", "--replay",
                            "--window-id", "--scale", "--renderer"}) {
    if (name == known) {
      return true;
    }
  }
  return false;
}

// The options that take no value, as the setting each turns on.
bool* Flag(std::string_view name, Options& options) {
  DisplaySettings& settings = options.displaySettings;
  if (name == "--fullscreen") {
    return &settings.fullscreen;
  }
  if (name == "--screensaver") {
    return &settings.screensaver;
  }
  if (name == "--root") {
    return &settings.rootWindow;
  }
  return nullptr;
}

// -h and -V, alone or bundled as GNU tools take them ("-hV").
bool ShortOptions(std::string_view argument, Options& options) {
  if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-' ||
      argument.find_first_not_of("hV", 1) != std::string_view::npos) {
    return false;
  }
  for (char letter : argument.substr(1)) {
    (letter == 'h' ? options.help : options.version) = true;
  }
  return true;
}

// A word that is itself an option, where a value was expected: the value
// was left out ("--dump --seed 7" must not write a file named --seed).
bool IsOption(std::string_view word) {
  Options scratch;
  std::string_view name = word.substr(0, word.find('='));
  return word == "--help" || word == "--version" || ShortOptions(word, scratch) ||
         Flag(word, scratch) != nullptr || (name.starts_with("--") && TakesValue(name));
}

// Where the words come from: a saved run's line may hold only what
// --save-run writes.
enum class Words { CommandLine, SavedRun };

bool ParseWords(const std::vector<std::string_view>& words, Options& options, Words source,
                std::string& error) {
  bool saved = source == Words::SavedRun;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view argument = words[i];
    if (!saved && argument == "--help") {
      options.help = true;
      continue;
    }
    if (!saved && argument == "--version") {
      options.version = true;
      continue;
    }
    if (!saved && ShortOptions(argument, options)) {
      continue;
    }
    if (bool* flag = saved ? nullptr : Flag(argument, options)) {
      *flag = true;
      continue;
    }
    std::string_view name = argument;
    std::string_view value;
    bool inlineValue = false;
    if (size_t equals = argument.find('='); argument.starts_with("--") &&
                                            equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      inlineValue = true;
    }
    if (saved && name != "--seed" && name != "--frames" && name != "--keys" &&
        name != "--effects") {
      error = std::string("a saved run holds only --seed, --frames, --keys and --effects, not '")
                  .append(Printable(argument))
                  .append("'");
      return false;
    }
    if (!TakesValue(name)) {
      error = "unknown option '" + Printable(argument) + "' (see --help)";
      return false;
    }
    if (!inlineValue) {
      if (i + 1 == words.size()) {
        error = std::string(name) + ": missing value (see --help)";
        return false;
      }
      value = words[++i];
      if (IsOption(value)) {
        error = std::string(name) + ": missing value (the next word, '" + Printable(value) +
                "', is an option; see --help)";
        return false;
      }
    }
    if (!ApplyValue(name, value, options, error)) {
      return false;
    }
  }
  SortKeys(options.keys);
  return true;
}

// The text without the one line end (LF, or CR LF) it may end in.
std::string_view WithoutLineEnd(std::string_view text) {
  if (text.ends_with('\n')) {
    text.remove_suffix(1);
    if (text.ends_with('\r')) {
      text.remove_suffix(1);
    }
  }
  return text;
}

}  // namespace

bool ApplyEnvironment(const char* xscreensaverWindow, Options& options, std::string& error) {
  DisplaySettings& settings = options.displaySettings;
  bool windowGiven = options.windowIdGiven || settings.rootWindow;
  if (!windowGiven && xscreensaverWindow != nullptr && *xscreensaverWindow != '\0') {
    if (!ParseWindowId(xscreensaverWindow, settings.windowId)) {
      error = std::string("XSCREENSAVER_WINDOW: expected a window id, decimal or 0x hex, got '") +
              Printable(xscreensaverWindow) + "'";
      return false;
    }
    windowGiven = true;
    options.frameRateReport = false;
  }
  if (windowGiven && options.display == DisplayKind::Auto) {
    options.display = DisplayKind::Window;
  }
  // A screensaver runs for hours: unpaced it would hold a whole core.
  if (options.fps == 0 && (windowGiven || settings.screensaver)) {
    options.fps = kUnattendedFps;
  }
  return true;
}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  std::vector<std::string_view> words(argv + std::min(argc, 1), argv + argc);
  return ParseWords(words, options, Words::CommandLine, error);
}

bool ApplySavedRun(std::string_view text, Options& options, std::string& error) {
  std::vector<std::string_view> words;
  constexpr std::string_view kBlanks = " \t\r\n";
  for (size_t start = text.find_first_not_of(kBlanks); start != std::string_view::npos;) {
    size_t end = std::min(text.find_first_of(kBlanks, start), text.size());
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(kBlanks, end);
  }
  Options saved;
  if (!ParseWords(words, saved, Words::SavedRun, error)) {
    error = "--replay " + PrintableName(options.replayPath) + ": " + error;
    return false;
  }
  // Without it the replay would run for ever (and a recording grow
  // without end); --save-run always writes it.
  if (saved.frames == 0) {
    error = "--replay " + PrintableName(options.replayPath) +
            ": not a saved run: it holds no --frames, which every saved run has";
    return false;
  }
  // --save-run writes one line; whatever follows it (a second run, a
  // later --seed) was put there by hand, and would otherwise win.
  if (std::string_view line = WithoutLineEnd(text); line.find_first_of("\r\n") != std::string_view::npos) {
    error = "--replay " + PrintableName(options.replayPath) +
            ": not a saved run: it holds more than one line, and a saved run is one line";
    return false;
  }
  for (auto [name, both] : {std::pair{"--seed", saved.seedGiven && options.seedGiven},
                            std::pair{"--frames", saved.frames != 0 && options.frames != 0},
                            std::pair{"--effects", saved.effectsGiven && options.effectsGiven}}) {
    if (both) {
      error = std::string(name) + " is given both on the command line and in the saved run " +
              PrintableName(options.replayPath) + ": give it in one place only";
      return false;
    }
  }
  if (saved.seedGiven) {
    options.seedGiven = true;
    options.seed = saved.seed;
  }
  if (saved.frames != 0) {
    options.frames = saved.frames;
  }
  if (saved.effectsGiven) {
    options.effectsGiven = true;
    options.effects = saved.effects;
  }
  saved.keys.insert(saved.keys.end(), options.keys.begin(), options.keys.end());
  SortKeys(saved.keys);
  options.keys = std::move(saved.keys);
  return true;
}
