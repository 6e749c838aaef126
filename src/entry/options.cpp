#include "entry/options.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "entry/option_table.h"
#include "entry/option_values.h"

namespace {

// -h and -V, alone or bundled as GNU tools take them ("-hV").
bool ShortOptions(std::string_view argument, Options& options) {
  if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') {
    return false;
  }
  for (char letter : argument.substr(1)) {
    const Option* option = FindOption(std::string{'-', letter});
    if (option == nullptr || !option->value.empty()) {
      return false;
    }
  }
  std::string unused;
  for (char letter : argument.substr(1)) {
    FindOption(std::string{'-', letter})->apply("", options, unused);
  }
  return true;
}

// A word that is itself an option, where a value was expected: the value
// was left out ("--dump --seed 7" must not write a file named --seed).
bool IsOption(std::string_view word) {
  Options scratch;
  std::string_view name = word.substr(0, word.find('='));
  return ShortOptions(word, scratch) || (name.starts_with("--") && FindOption(name) != nullptr);
}

// "--seed, --effects, --frames and --keys".
std::string SavedRunOptions() {
  std::vector<std::string_view> names;
  for (const Option& option : OptionTable()) {
    if (option.inSavedRun) {
      names.push_back(option.name);
    }
  }
  return WordsAsChoice(names, "and");
}

// Where the words come from: a saved run's line may hold only what
// --save-run writes.
enum class Words { CommandLine, SavedRun };

bool ParseWords(const std::vector<std::string_view>& words, Options& options, Words source,
                std::string& error) {
  bool saved = source == Words::SavedRun;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view argument = words[i];
    if (!saved && ShortOptions(argument, options)) {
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
    const Option* option = name.starts_with("--") ? FindOption(name) : nullptr;
    if (saved && (option == nullptr || !option->inSavedRun)) {
      error = "a saved run holds only " + SavedRunOptions() + ", not '" + Printable(argument) + "'";
      return false;
    }
    // A flag takes no value, not even after '='.
    if (option == nullptr || (option->value.empty() && inlineValue)) {
      error = "unknown option '" + Printable(argument) + "' (see --help)";
      return false;
    }
    if (!option->value.empty() && !inlineValue) {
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
    error.clear();
    if (!option->apply(value, options, error)) {
      if (error.empty()) {
        error = std::string(name) + ": expected " + ExpectedValue(*option) + ", got '" +
                Printable(value) + "'";
      }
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
  // An empty variable counts as unset. --window-id or --root on the command line keeps it from
  // being read at all.
  if (!windowGiven && xscreensaverWindow != nullptr && *xscreensaverWindow != '\0') {
    if (!ParseWindowId(xscreensaverWindow, settings.windowId)) {
      error = std::string("XSCREENSAVER_WINDOW: expected a window id, decimal or 0x hex, got '") +
              Printable(xscreensaverWindow) + "'";
      return false;
    }
    windowGiven = true;
    options.frameRateReport = false;
  }
  // Only Auto is replaced; a display named with --display stays.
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
  // Skips the program's name, and gives an empty list when argc is 0. The views point into argv,
  // and the options keep copies.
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
