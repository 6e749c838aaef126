/*
 * Turns command-line words, a saved run's text and the xscreensaver window variable into one
 * Options. ParseWords is the common loop: ParseOptions feeds it argv, ApplySavedRun feeds it
 * blank-separated words under stricter rules, and it hands each value to ApplyValue, which picks
 * the parser for its type. A failure returns false with a one-line message in `error`.
 * ApplySavedRun and ApplyEnvironment both look at what the command line set, so they belong after
 * ParseOptions.
 */
#include "driver/options.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <limits>

// PARTICLES_VERSION must be a string literal, since the two are joined at compile time.
const char kVersion[] = "particles " PARTICLES_VERSION;

// The ranges and defaults here are written by hand; a bound changed in ApplyValue or ParseKeyItem
// must be changed here and in its error message too.
const char kUsage[] =
    "Usage: particles [OPTION]...\n"
    "Snow, fireworks, fountains and a swirl on a 640x480, 16-colour screen.\n"
    "\n"
    "Keys: s snow, f fireworks, u fountains, a swirl (each toggles); Esc quits.\n"
    "In the window Alt+Enter toggles full screen. Unpaced it runs as fast as the\n"
    "machine goes; --fps 60 shows it at the pace it was made for.\n"
    "\n"
    "Options:\n"
    "  --display KIND   auto (default), window, terminal or headless\n"
    "  --terminal-mode MODE  how the terminal shows the screen: auto (default:\n"
    "                   pictures where the terminal shows them, else cells),\n"
    "                   sixel, kitty, braille or blocks\n"
    "  --fps N          at most N frames a second (default: as fast as it goes;\n"
    "                   60 with --screensaver or in a given window)\n"
    "  --seed N         seed the random numbers with N (0 to 4294967295)\n"
    "  --frames N       end after frame N, as if Esc were pressed (N >= 1)\n"
    "  --keys LIST      type keys: FRAME:KEY items, comma-separated; KEY is one\n"
    "                   character, Esc, or #N for the code N (0 to 255)\n"
    "                   (given more than once, the lists add up)\n"
    "  --dump FILE.png  write the final screen as a PNG picture\n"
    "  --record FILE.gif     record the run as an animated GIF\n"
    "  --record-every K      one GIF frame for every K frames (default 2)\n"
    "  --save-run FILE  write the options that replay this run exactly\n"
    "  --replay FILE    run again the run saved in FILE by --save-run; other\n"
    "                   options (--display, --record...) may stand beside it\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "Window options:\n"
    "  --fullscreen     start full screen, the mouse pointer hidden\n"
    "  --screensaver    full screen; any key, click or pointer move ends the run\n"
    "                   (in a terminal: any key)\n"
    "  --scale MODE     integer (default): whole factors, centred on black;\n"
    "                   fit: fill the window, keeping the 4:3 shape\n"
    "  --window-id ID   draw into the X window ID (decimal or 0x hex) instead of\n"
    "                   opening one, as xscreensaver asks through the\n"
    "                   environment variable XSCREENSAVER_WINDOW\n"
    "  --root           draw into the root window (the desktop's background)\n"
    "\n"
    "Exit status: 0 after Esc or --frames, 1 when no display opens, 2 for bad\n"
    "arguments, 3 when an output file or standard output cannot be written,\n"
    "203 when memory runs out; after a clean end on SIGINT (Ctrl-C), SIGQUIT,\n"
    "SIGTERM or SIGHUP the program dies by that signal (status 128+N).\n";

namespace {

// An argument as it can stand in a one-line message: control characters and
// bytes outside ASCII are shown as \xNN, so a message stays one line.
std::string Printable(std::string_view text) {
  std::string shown;
  // Unsigned, so that a byte from 0x80 up is not negative and both halves stay valid indexes into
  // kHex.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown.push_back(static_cast<char>(c));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      // High half first: Esc, 0x1B, gives digits 1 and 11 and is shown as \x1B.
      shown += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return shown;
}

// Reads a plain decimal number into 64 bits and checks the range before narrowing, so "256" for a
// uint8_t is refused instead of wrapping to 0. `low` must not be negative, as the comparison is
// unsigned. `value` is left alone on failure.
template <typename Number>
bool ParseNumber(std::string_view text, Number low, Number high, Number& value) {
  if (text.empty() || text.front() == '+' || text.front() == '-') {
    return false;
  }
  uint64_t parsed = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The status catches numbers past 64 bits, and the end pointer catches trailing text such as
  // "12x".
  if (status != std::errc() || end != text.data() + text.size() || parsed < uint64_t(low) ||
      parsed > uint64_t(high)) {
    return false;
  }
  value = static_cast<Number>(parsed);
  return true;
}

constexpr int64_t kMaxFrame = std::numeric_limits<int64_t>::max();

// Reads one FRAME:KEY item, split at the first colon, so "5::" types a colon at frame 5. A comma
// has to be written as #44, because ParseKeyList has already cut the list at commas.
bool ParseKeyItem(std::string_view item, ScriptedKey& key, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = "--keys: bad item '" + Printable(item) + "': " + what;
    return false;
  };
  size_t colon = item.find(':');
  if (colon == std::string_view::npos) {
    return fail("expected FRAME:KEY");
  }
  if (!ParseNumber<int64_t>(item.substr(0, colon), 1, kMaxFrame, key.frame)) {
    return fail("FRAME must be a whole number from 1 to 9223372036854775807");
  }
  std::string_view name = item.substr(colon + 1);
  // Tested before the #N form, so a lone "#" is the character itself, code 35, and "7" is the
  // digit key, code 55.
  if (name.size() == 1) {
    key.code = static_cast<uint8_t>(name.front());
  } else if (name == "Esc") {
    // The same code as kEscape in frame_loop.cpp, on which PollKeyboard reports an Esc.
    key.code = 27;
  } else if (name.size() > 1 && name.front() == '#' &&
             ParseNumber<uint8_t>(name.substr(1), 0, 255, key.code)) {
  } else {
    return fail("KEY must be one character, Esc, or #N with N from 0 to 255");
  }
  return true;
}

// A window id as X tools print it: decimal, or hex after 0x.
bool ParseWindowId(std::string_view text, unsigned long& id) {
  int base = 10;
  // from_chars takes no 0x prefix even in base 16, so it is removed first; a bare "0x" then leaves
  // nothing and is refused.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) {
    return false;
  }
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), id, base);
  // Zero is X's None and ids fit in 32 bits, while unsigned long may be wider. `id` may already
  // have been written when this check fails, so go by the result.
  return status == std::errc() && end == text.data() + text.size() && id != 0 &&
         id <= std::numeric_limits<uint32_t>::max();
}

bool ParseScale(std::string_view text, WindowScale& scale) {
  if (text == "integer") {
    scale = WindowScale::Integer;
  } else if (text == "fit") {
    scale = WindowScale::Fit;
  } else {
    return false;
  }
  return true;
}

bool ParseDisplay(std::string_view text, DisplayKind& kind) {
  if (text == "auto") {
    kind = DisplayKind::Auto;
  } else if (text == "headless") {
    kind = DisplayKind::Headless;
  } else if (text == "window") {
    kind = DisplayKind::Window;
  } else if (text == "terminal") {
    kind = DisplayKind::Terminal;
  } else {
    return false;
  }
  return true;
}

bool ParseTerminalMode(std::string_view text, TerminalMode& mode) {
  // Names match exactly, lower case only. A mode added here also belongs in the message in
  // ApplyValue and in kUsage.
  static constexpr struct {
    const char* name;
    TerminalMode mode;
  } kModes[] = {{"auto", TerminalMode::Auto},
                {"sixel", TerminalMode::Sixel},
                {"kitty", TerminalMode::Kitty},
                {"braille", TerminalMode::Braille},
                {"blocks", TerminalMode::Blocks}};
  for (const auto& known : kModes) {
    if (text == known.name) {
      mode = known.mode;
      return true;
    }
  }
  return false;
}

// Applies one option that takes a value.
bool ApplyValue(std::string_view name, std::string_view value, Options& options,
                std::string& error) {
  // Returns false, so `Parse...(...) || expect(...)` is true on success and fills in the message
  // only on failure.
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
    // Kept apart from the value because 0 is a valid seed and cannot mean "not given".
    options.seedGiven = true;
    return ParseNumber<uint32_t>(value, 0, std::numeric_limits<uint32_t>::max(), options.seed) ||
           expect("a whole number from 0 to 4294967295");
  }
  // Starting at 1 leaves 0 free to mean no limit was given, which ApplySavedRun relies on.
  if (name == "--frames") {
    return ParseNumber<int64_t>(value, 1, kMaxFrame, options.frames) ||
           expect("a whole number from 1 to 9223372036854775807");
  }
  if (name == "--keys") {
    // Lists add up: a saved run too long for one argument comes as several.
    // They are put in frame order once all are read (SortKeys).
    std::vector<ScriptedKey> keys;
    // ParseKeyList clears its output, so it gets a local list; passing options.keys would drop the
    // keys of earlier --keys options.
    if (!ParseKeyList(value, keys, error)) {
      return false;
    }
    options.keys.insert(options.keys.end(), keys.begin(), keys.end());
    return true;
  }
  // Here too 0 stays free: ApplyEnvironment takes it as no pace given.
  if (name == "--fps") {
    return ParseNumber<int32_t>(value, 1, 1000000, options.fps) ||
           expect("a whole number from 1 to 1000000");
  }
  if (name == "--window-id") {
    // Makes the command line win over the environment variable in ApplyEnvironment.
    options.windowIdGiven = true;
    return ParseWindowId(value, options.displaySettings.windowId) ||
           expect("a window id, decimal or 0x hex");
  }
  if (name == "--scale") {
    return ParseScale(value, options.displaySettings.scale) || expect("integer or fit");
  }
  if (name == "--record-every") {
    return ParseNumber<int32_t>(value, 1, 1000000, options.recordEvery) ||
           expect("a whole number from 1 to 1000000");
  }
  // An empty file name is refused below, so a path that is not empty means --replay was already
  // seen. The other file options may repeat, and the last one counts.
  if (name == "--replay" && !options.replayPath.empty()) {
    error = "--replay: given twice; one saved run is replayed at a time";
    return false;
  }
  if (name == "--dump" || name == "--record" || name == "--save-run" || name == "--replay") {
    if (value.empty()) {
      return expect("a file name");
    }
    // The last case takes whatever is left, so a name added to the condition above needs its own
    // case here.
    std::string& path = name == "--dump"       ? options.dumpPath
                        : name == "--record"   ? options.recordPath
                        : name == "--save-run" ? options.saveRunPath
                                               : options.replayPath;
    path = value;
    return true;
  }
  // ParseWords asks TakesValue first, so this is reached only when a name is listed there but has
  // no branch here.
  error = "unknown option '" + Printable(name) + "' (see --help)";
  return false;
}

// Must list each name that ApplyValue handles: ParseWords rejects the rest as unknown before it
// looks for a value.
bool TakesValue(std::string_view name) {
  for (const char* known : {"--display", "--terminal-mode", "--seed", "--frames", "--keys", "--fps",
                            "--dump", "--record", "--record-every", "--save-run", "--replay",
                            "--window-id", "--scale"}) {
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

// In frame order, and in the order given within a frame.
void SortKeys(std::vector<ScriptedKey>& keys) {
  // ServeFrame takes scripted keys from the front and stops at the first whose frame is still
  // ahead, so a late key in front would hold back the others. "5:a,3:b,5:c" becomes 3:b, 5:a, 5:c.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
}

// The options of a command line, or of a saved run's line (`saved`), which
// may hold only what --save-run writes.
bool ParseWords(const std::vector<std::string_view>& words, Options& options, bool saved,
                std::string& error) {
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view argument = words[i];
    // Does not end the loop, so a bad word after --help still fails the parse.
    if (!saved && (argument == "--help" || argument == "-h")) {
      options.help = true;
      continue;
    }
    if (!saved && (argument == "--version" || argument == "-V")) {
      options.version = true;
      continue;
    }
    // Flags match as whole words: "--root=1" is not one, and ends below as an unknown option.
    if (bool* flag = saved ? nullptr : Flag(argument, options)) {
      *flag = true;
      continue;
    }
    std::string_view name = argument;
    std::string_view value;
    bool inlineValue = false;
    // Cuts at the first '=' only, so "--dump=a=b.png" keeps "a=b.png" as its value.
    if (size_t equals = argument.find('='); argument.starts_with("--") &&
                                            equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      inlineValue = true;
    }
    if (saved && name != "--seed" && name != "--frames" && name != "--keys") {
      error = std::string("a saved run holds only --seed, --frames and --keys, not '")
                  .append(Printable(argument))
                  .append("'");
      return false;
    }
    if (!TakesValue(name)) {
      error = "unknown option '" + Printable(argument) + "' (see --help)";
      return false;
    }
    // Tests the form and not whether the value is empty: "--dump=" has an empty value, which
    // ApplyValue refuses, and must not swallow the next word.
    if (!inlineValue) {
      if (i + 1 == words.size()) {
        error = std::string(name) + ": missing value (see --help)";
        return false;
      }
      // The next word is the value even if it starts with a dash; advancing `i` keeps it from
      // being read as an option.
      value = words[++i];
    }
    if (!ApplyValue(name, value, options, error)) {
      return false;
    }
  }
  // One sort after the loop, not one per --keys option, keeps many such options at n log n.
  SortKeys(options.keys);
  return true;
}

}  // namespace

// Settles the window, display and pace the command line left open. A null or empty variable counts
// as unset, and it is not even parsed when --window-id or --root was given.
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
  }
  // Only Auto gives way; a display named on the command line stays.
  if (windowGiven && options.display == DisplayKind::Auto) {
    options.display = DisplayKind::Window;
  }
  // A screensaver runs for hours: unpaced it would hold a whole core.
  if (options.fps == 0 && (windowGiven || settings.screensaver)) {
    options.fps = kUnattendedFps;
  }
  return true;
}

// Replaces `keys` with the items of a comma-separated list. Empty text gives an empty list and
// succeeds; after a failure `keys` may hold the items before the bad one.
bool ParseKeyList(std::string_view text, std::vector<ScriptedKey>& keys, std::string& error) {
  keys.clear();
  while (!text.empty()) {
    size_t comma = text.find(',');
    ScriptedKey key{};
    if (!ParseKeyItem(text.substr(0, comma), key, error)) {
      return false;
    }
    keys.push_back(key);
    if (comma == std::string_view::npos) {
      break;
    }
    text.remove_prefix(comma + 1);
    // Without this, "5:s," would end the loop as a success. An empty item in the middle fails in
    // ParseKeyItem, for want of a colon.
    if (text.empty()) {
      error = "--keys: expected an item after the last ','";
      return false;
    }
  }
  SortKeys(keys);
  return true;
}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  // Skips the program name, and with an argc of 0 skips nothing, so the range stays valid.
  std::vector<std::string_view> words(argv + std::min(argc, 1), argv + argc);
  return ParseWords(words, options, false, error);
}

// Merges a saved run into the command line's options. It is parsed into an Options of its own and
// checked for clashes before anything is copied, so a failure leaves `options` as it was.
bool ApplySavedRun(std::string_view text, Options& options, std::string& error) {
  std::vector<std::string_view> words;
  constexpr std::string_view kBlanks = " \t\r\n";
  for (size_t start = text.find_first_not_of(kBlanks); start != std::string_view::npos;) {
    // The last word may have no blank after it; min turns npos into the text's end. Splitting at
    // blanks means a space key has to be saved as #32, not as the character.
    size_t end = std::min(text.find_first_of(kBlanks, start), text.size());
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(kBlanks, end);
  }
  Options saved;
  if (!ParseWords(words, saved, true, error)) {
    error = "--replay " + Printable(options.replayPath) + ": " + error;
    return false;
  }
  // Keys are not checked here, because the two lists are merged instead of one replacing the
  // other.
  for (auto [name, both] : {std::pair{"--seed", saved.seedGiven && options.seedGiven},
                            std::pair{"--frames", saved.frames != 0 && options.frames != 0}}) {
    if (both) {
      error = std::string(name) + " is given both on the command line and in the saved run " +
              Printable(options.replayPath) + ": give it in one place only";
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
  // Saved keys go in front, and the sort is stable, so within a frame they are typed before those
  // of the command line.
  saved.keys.insert(saved.keys.end(), options.keys.begin(), options.keys.end());
  SortKeys(saved.keys);
  options.keys = std::move(saved.keys);
  return true;
}
