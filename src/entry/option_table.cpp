/*
 * Keeps the command-line options in one constant table, where a row joins an option's names, help
 * and builds to the function that stores its value. FindOption picks a row by name, and the row's
 * `apply` then parses the value into Options, returning false if it refuses it. Some rows word
 * that refusal themselves through `error`; for others ExpectedValue says what was wanted. The
 * remaining functions turn rows and effects into readable text, with the effects filled in from
 * their own table so that no help text has to repeat them.
 */
#include "entry/option_table.h"

#include <limits>
#include <utility>
#include <vector>

#include "entry/option_values.h"
#include "entry/options.h"
#include "platform/effect_table.h"

namespace {

// A GIF in a file named .png would be opened as the wrong kind of picture.
bool EndsInGif(std::string_view name) {
  constexpr std::string_view kSuffix = ".gif";
  // Equal length is refused too: a bare ".gif" is all suffix and no name. This also guarantees
  // that the index in the last line is not below zero.
  if (name.size() <= kSuffix.size()) {
    return false;
  }
  std::string_view end = name.substr(name.size() - kSuffix.size());
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, 'G' (0x47) into 'g' (0x67),
    // so ".GIF" passes as well. The dot (0x2E) has the bit already and stays as it is.
    if ((end[i] | 0x20) != kSuffix[i]) {
      return false;
    }
  }
  // "out/a.gif" passes, but "out/.gif" has nothing between the slash and the suffix and is refused
  // like a bare ".gif".
  return name[name.size() - kSuffix.size() - 1] != '/';
}

// An empty value is refused, so after a successful parse an empty path means that the option was
// not given. Where a row adds no check of its own, a repeated option simply replaces the earlier
// path.
bool SetPath(std::string_view value, std::string& path) {
  path = value;
  return !value.empty();
}

constexpr auto kDisplayWords = NamesOf(kDisplayNames);
constexpr auto kTerminalModeWords = NamesOf(kTerminalModeNames);
constexpr auto kScaleWords = NamesOf(kScaleNames);
constexpr auto kRendererWords = NamesOf(kRendererNames);

// Rows that touch files, print and exit, or set up a display are limited to these builds or to
// Linux alone. kEveryBuild is left to the five that shape the run itself: --fps, --seed,
// --effects, --frames and --keys.
constexpr uint8_t kNative = kLinux | kWindows;
constexpr std::string_view kFileName = "a file name";
constexpr std::string_view kPace = "a whole number from 1 to 1000000";

// Row order is also the order in which the shell completion lists the names. `inSavedRun` marks
// the options that decide what the animation shows (seed, effects, frames, keys); the pace is not
// among them. A row with no `value` is a flag, and its `apply` ignores the text it is handed.
const Option kOptions[] = {
    {.name = "--display",
     .value = "KIND",
     .help = "auto (default), window, terminal or headless",
     .windowsHelp = "auto (default), window or headless",
     .builds = kNative,
     .completion = Completion::Words,
     .words = kDisplayWords,
     .apply = [](std::string_view value, Options& options, std::string&) {
       return ParseDisplay(value, options.display);
     }},
    {.name = "--terminal-mode",
     .value = "MODE",
     .help = "how the terminal shows the screen: auto (default:\n"
             "pictures where the terminal shows them, else cells),\n"
             "sixel, kitty, braille or blocks; with --display\n"
             "terminal, which a graphical session needs (there auto\n"
             "opens a window)",
     .builds = kLinux,
     .completion = Completion::Words,
     .words = kTerminalModeWords,
     .apply = [](std::string_view value, Options& options, std::string&) {
       return ParseTerminalMode(value, options.displaySettings.terminalMode);
     }},
    {.name = "--fps",
     .value = "N",
     .help = "at most N frames a second (default: as fast as it goes;\n"
             "60 with --screensaver or in a given window)",
     .builds = kEveryBuild,
     .expected = kPace,
     .apply = [](std::string_view value, Options& options, std::string&) {
       return ParseNumber<int32_t>(value, 1, 1000000, options.fps);
     }},
    {.name = "--seed",
     .value = "N",
     .help = "seed the random numbers with N (0 to 4294967295)",
     .builds = kEveryBuild,
     .inSavedRun = true,
     .expected = "a whole number from 0 to 4294967295",
     .apply = [](std::string_view value, Options& options, std::string&) {
       // Zero is a valid seed, so the number alone could not tell a given seed from none. The flag
       // is set even if the number is then refused; the false result is what reports that.
       options.seedGiven = true;
       return ParseNumber<uint32_t>(value, 0, std::numeric_limits<uint32_t>::max(), options.seed);
     }},
    {.name = "--effects",
     .value = "LETTERS",
     .help = "the effects on from the first frame (default @letters@):\n"
             "@effects@, each once,\n"
             "or none; given more than once, only the effects every\n"
             "value names; their keys still toggle them",
     .builds = kEveryBuild,
     .inSavedRun = true,
     .completion = Completion::Effects,
     .expected = "the effects that start on as letters, each once: @effects@; or none",
     // Values add up: an effect starts on only if each of them names it.
     .apply = [](std::string_view value, Options& options, std::string&) {
       // Naming exactly the default effects leaves the set as it was, so only this flag shows that
       // the option was used.
       options.effectsGiven = true;
       return ApplyEffectLetters(value, options.effects);
     }},
    {.name = "--frames",
     .value = "N",
     .help = "end after frame N, as if Esc were pressed (N >= 1)",
     .builds = kEveryBuild,
     .inSavedRun = true,
     .expected = "a whole number from 1 to 9223372036854775807",
     .apply = [](std::string_view value, Options& options, std::string&) {
       // The range starts at 1 because 0 in `options.frames` means a run without an end.
       return ParseNumber<int64_t>(value, 1, kMaxFrame, options.frames);
     }},
    {.name = "--keys",
     .value = "LIST",
     .help = "type keys: FRAME:KEY items, comma-separated; KEY is one\n"
             "character, Esc, or #N for the code N (0 to 255)\n"
             "(given more than once, the lists add up)",
     .builds = kEveryBuild,
     .inSavedRun = true,
     // Lists add up: a saved run too long for one argument comes as
     // several. They are put in frame order once all are read.
     .apply = [](std::string_view value, Options& options, std::string& error) {
       // Parsed into a list of its own first, so that a list refused halfway adds none of its keys
       // to the options.
       std::vector<ScriptedKey> keys;
       if (!ParseKeyList(value, keys, error)) {
         return false;
       }
       // Keys are kept in the order given: "5:a,9:b" followed by "7:c" leaves frames 5, 9, 7 here.
       options.keys.insert(options.keys.end(), keys.begin(), keys.end());
       return true;
     }},
    {.name = "--dump",
     .value = "FILE.png",
     .help = "write the final screen as a PNG picture",
     .builds = kNative,
     .completion = Completion::PngFile,
     .expected = kFileName,
     .apply = [](std::string_view value, Options& options, std::string&) {
       return SetPath(value, options.dumpPath);
     }},
    {.name = "--record",
     .value = "FILE.gif",
     .help = "record the run as an animated GIF (the name must\n"
             "end in .gif)",
     .builds = kNative,
     .completion = Completion::GifFile,
     .expected = kFileName,
     .apply = [](std::string_view value, Options& options, std::string& error) {
       // An empty name skips the suffix test and is refused by SetPath below, without the message
       // about .gif, which would make no sense for it.
       if (!value.empty() && !EndsInGif(value)) {
         error = "--record: the recording is a GIF, so its name must end in .gif, got '" +
                 PrintableName(value) + "'";
         return false;
       }
       return SetPath(value, options.recordPath);
     }},
    {.name = "--record-every",
     .value = "K",
     .help = "one GIF frame for every K frames (default 2)",
     .builds = kNative,
     .expected = kPace,
     .apply = [](std::string_view value, Options& options, std::string&) {
       return ParseNumber<int32_t>(value, 1, 1000000, options.recordEvery);
     }},
    {.name = "--save-run",
     .value = "FILE",
     .help = "write the options that replay this run exactly",
     .builds = kNative,
     .completion = Completion::File,
     .expected = kFileName,
     .apply = [](std::string_view value, Options& options, std::string&) {
       return SetPath(value, options.saveRunPath);
     }},
    {.name = "--replay",
     .value = "FILE",
     .help = "run again the run saved in FILE by --save-run; other\n"
             "options (--display, --record...) may stand beside it",
     .builds = kNative,
     .completion = Completion::File,
     .expected = kFileName,
     .apply = [](std::string_view value, Options& options, std::string& error) {
       // The path itself serves as the mark that the option was seen, which works because SetPath
       // never accepts an empty one.
       if (!options.replayPath.empty()) {
         error = "--replay: given twice; one saved run is replayed at a time";
         return false;
       }
       return SetPath(value, options.replayPath);
     }},
    {.name = "--help",
     .shortName = 'h',
     .help = "show this help and exit",
     .builds = kNative,
     .apply = [](std::string_view, Options& options, std::string&) { return options.help = true; }},
    {.name = "--version",
     .shortName = 'V',
     .help = "show the version and exit",
     .builds = kNative,
     .apply = [](std::string_view, Options& options, std::string&) {
       // The assignment yields the true just stored, so one expression sets the flag and reports
       // success; the other flags do the same.
       return options.version = true;
     }},
    {.name = "--fullscreen",
     .help = "start full screen, the mouse pointer hidden",
     .builds = kNative,
     .group = HelpGroup::Window,
     .apply = [](std::string_view, Options& options, std::string&) {
       return options.displaySettings.fullscreen = true;
     }},
    {.name = "--screensaver",
     .help = "full screen; any key, click or pointer move ends the run\n"
             "(in a terminal: any key)",
     .windowsHelp = "full screen; any key, click or pointer move ends the run",
     .builds = kNative,
     .group = HelpGroup::Window,
     .apply = [](std::string_view, Options& options, std::string&) {
       // Sets this flag alone, not `fullscreen` or `fps`; code that reads the options has to
       // derive both from it.
       return options.displaySettings.screensaver = true;
     }},
    {.name = "--scale",
     .value = "MODE",
     .help = "integer (default): whole factors, centred on black;\n"
             "fit: fill the window, keeping the 4:3 shape",
     .builds = kNative,
     .group = HelpGroup::Window,
     .completion = Completion::Words,
     .words = kScaleWords,
     .apply = [](std::string_view value, Options& options, std::string&) {
       return ParseScale(value, options.displaySettings.scale);
     }},
    {.name = "--renderer",
     .value = "KIND",
     .help = "auto (default): OpenGL where a GPU renders it, else the\n"
             "program draws through shared memory, as software\n"
             "OpenGL (llvmpipe) would take far more CPU; gpu or\n"
             "software: that way whatever the machine has",
     .builds = kLinux,
     .group = HelpGroup::Window,
     .completion = Completion::Words,
     .words = kRendererWords,
     .apply = [](std::string_view value, Options& options, std::string&) {
       return ParseRenderer(value, options.displaySettings.renderer);
     }},
    {.name = "--window-id",
     .value = "ID",
     .windowsValue = "HWND",
     .help = "draw into the X window ID (decimal or 0x hex) instead of\n"
             "opening one, as xscreensaver asks through the\n"
             "environment variable XSCREENSAVER_WINDOW",
     .windowsHelp = "draw into the window HWND (decimal or 0x hex) instead\n"
                    "of opening one, as the screensaver's preview does",
     .builds = kNative,
     .group = HelpGroup::Window,
     .expected = "a window id, decimal or 0x hex",
     .apply = [](std::string_view value, Options& options, std::string&) {
       // Kept apart from the id, so that no particular id has to stand for "not given".
       options.windowIdGiven = true;
       return ParseWindowId(value, options.displaySettings.windowId);
     }},
    {.name = "--root",
     .help = "draw into the root window (the desktop's background)",
     .builds = kLinux,
     .group = HelpGroup::Window,
     .apply = [](std::string_view, Options& options, std::string&) {
       return options.displaySettings.rootWindow = true;
     }},
};

// Puts the effects in: "@effects@" and "@letters@".
std::string FillIn(std::string_view text) {
  // Works on a copy, as the table's texts are constant and are filled in anew at each call.
  std::string filled(text);
  for (auto [mark, with] : {std::pair<std::string_view, std::string>{"@effects@", EffectKeyList()},
                            {"@letters@", EffectLetters(StartEffects{})}}) {
    for (size_t at = filled.find(mark); at != std::string::npos; at = filled.find(mark, at)) {
      filled.replace(at, mark.size(), with);
      // The search goes on behind the inserted text: four letters put in at position 10 move it to
      // 14. Without this step, a replacement that contained its own mark would be expanded
      // forever.
      at += with.size();
    }
  }
  return filled;
}

}  // namespace

std::span<const Option> OptionTable() { return kOptions; }

// The name must match in full, so a value joined to it, as in "--fps=30", has to be split off
// first. The result points into the constant table and is null for an unknown name.
const Option* FindOption(std::string_view name, uint8_t build) {
  for (const Option& option : kOptions) {
    bool named = name == option.name ||
                 (option.shortName != 0 && name.size() == 2 && name[0] == '-' &&
                  name[1] == option.shortName);
    // An option of another build is passed over as if it did not exist: --root is found for kLinux
    // but gives null for kWindows. The search then goes on, so two rows could share a name if
    // their builds differ.
    if (named && (option.builds & build) != 0) {
      return &option;
    }
  }
  return nullptr;
}

// Three words with "or" as `last` give "a, b or c", with no comma before the "or"; two give "a or
// b". No words give an empty string.
std::string WordsAsChoice(std::span<const std::string_view> words, std::string_view last) {
  std::string choice;
  for (size_t i = 0; i < words.size(); ++i) {
    // The test for `i > 0` keeps a single word from getting the joining word in front of it.
    if (i + 1 == words.size() && i > 0) {
      choice.append(" ").append(last).append(" ");
    } else if (i > 0) {
      choice.append(", ");
    }
    choice.append(words[i]);
  }
  return choice;
}

std::string EffectKeyList() {
  std::string list;
  for (const Effect& effect : kEffects) {
    list.append(list.empty() ? "" : ", ").append(1, effect.key).append(" ").append(effect.name);
  }
  return list;
}

std::string EffectSentence() {
  std::string_view words[kEffectCount];
  for (size_t i = 0; i < kEffectCount; ++i) {
    words[i] = kEffects[i].inSentence;
  }
  std::string sentence = WordsAsChoice(words, "and");
  // A plain ASCII range test, so the locale has no say; 's' (115) becomes 115 - 97 + 65 = 83, 'S'.
  // A sentence that starts with anything but a small letter stays as it is.
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') {
    sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
  }
  return sentence;
}

// An empty `windowsHelp` means that the common text holds for Windows too. `build` is one single
// build, so it is compared whole, unlike the `builds` sets, which are tested by bits.
std::string OptionHelp(const Option& option, Build build) {
  return FillIn(build == kWindows && !option.windowsHelp.empty() ? option.windowsHelp
                                                                  : option.help);
}

// Unlike the help, this needs no filling in, so it returns a view into the table rather than a new
// string. For a flag it is empty.
std::string_view OptionValueName(const Option& option, Build build) {
  return build == kWindows && !option.windowsValue.empty() ? option.windowsValue : option.value;
}

// Rows with a fixed set of words need no `expected` text, as the words themselves say it. --keys
// has neither and gives an empty string; its parser is handed `error` instead.
std::string ExpectedValue(const Option& option) {
  return option.expected.empty() ? WordsAsChoice(option.words) : FillIn(option.expected);
}
