#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "entry/options.h"
#include "support/parse_arguments.h"
#include "platform/key_names.h"

// Keys are sorted by frame, and those of one frame keep the order they were written in:
// "3:Esc,2:#0,2:#72" gives code 0, then 72, then Esc. Only the first colon of an item splits it,
// so "5::" is the colon key, and a '#' with no digits is the '#' key itself.
TEST(KeyList, ParsesCharactersNamesAndCodesInFrameOrder) {
  struct Case {
    const char* text;
    std::vector<ScriptedKey> keys;
  };
  const Case cases[] = {
      {"", {}},
      {"1:s", {{1, 's'}}},
      {"3:Esc,2:#0,2:#72", {{2, 0}, {2, 72}, {3, 27}}},
      {"5::,5:#,5:S", {{5, ':'}, {5, '#'}, {5, 'S'}}},
      {"9:#255,7: ", {{7, ' '}, {9, 255}}},
      {"2147483647:a", {{2147483647, 'a'}}},
      // Past 32 bits: a run may go on for any number of frames.
      {"2147483648:s,4294967296:f", {{int64_t{1} << 31, 's'}, {int64_t{1} << 32, 'f'}}},
      {"9223372036854775807:a", {{INT64_MAX, 'a'}}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedKey> keys;
    std::string error;
    ASSERT_TRUE(ParseKeyList(c.text, keys, error)) << c.text << ": " << error;
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

// The one writer of key lists (saved runs, the page's share link) and the
// parser agree on every code, and what is written is only letters, digits
// and '#', which neither the shell nor the list itself takes apart.
TEST(KeyList, EveryCodeWrittenReadsBackAsItself) {
  std::vector<ScriptedKey> keys;
  for (int code = 0; code < 256; ++code) {
    ScriptedKey key{code + 1, static_cast<uint8_t>(code)};
    keys.push_back(key);
    std::string item;
    AppendKeyItem(item, key);
    std::string name = item.substr(item.find(':') + 1);
    EXPECT_TRUE(std::regex_match(name, std::regex("[A-Za-z0-9]|Esc|#[0-9]+"))) << name;
  }
  std::vector<ScriptedKey> read;
  std::string error;
  ASSERT_TRUE(ParseKeyList(KeyList(keys), read, error)) << error;
  EXPECT_EQ(read, keys);
}

// Covers both edges of each range: frame 0 and one past the largest 64-bit frame, code 256 and
// code -1. Empty items at the start, middle or end are refused, and "esc" shows that key names
// depend on case.
TEST(KeyList, RejectsMalformedItemsNamingThem) {
  for (const char* text : {"s", "0:s", "-1:s", "x:s", "1:", "1:ab", "1:#256", "1:#-1", "1:#x",
                           "1:s,", ",1:s", "1:s,,2:f", "9223372036854775808:s", "1:esc"}) {
    std::vector<ScriptedKey> keys;
    std::string error;
    EXPECT_FALSE(ParseKeyList(text, keys, error)) << text;
    EXPECT_NE(error.find("--keys"), std::string::npos) << text;
  }
}

TEST(Options, TakeValuesSeparatelyOrAfterAnEqualsSign) {
  Options options;
  std::string error;
  ASSERT_TRUE(ParseArguments({"--seed=4294967295", "--frames", "12", "--display=headless",
                        "--keys", "3:s", "--dump", "x.png", "--fps=60"}, options, error)) << error;
  EXPECT_TRUE(options.seedGiven);
  EXPECT_EQ(options.seed, 4294967295u);
  EXPECT_EQ(options.frames, 12);
  EXPECT_EQ(options.display, DisplayKind::Headless);
  EXPECT_EQ(options.keys, (std::vector<ScriptedKey>{{3, 's'}}));
  EXPECT_EQ(options.dumpPath, "x.png");
  EXPECT_EQ(options.fps, 60);
}

// A word that is itself an option where a value was due means the value
// was left out; a value given with "=" is taken as it stands.
TEST(Options, AnOptionWhereAValueIsDueIsAMissingValue) {
  struct Case {
    std::vector<const char*> args;
    const char* error;  // a part of the error, or null when accepted
  };
  const Case cases[] = {
      {{"--dump", "--seed", "7"}, "--dump: missing value (the next word, '--seed', is an option"},
      {{"--keys", "--fps=3"}, "--keys: missing value (the next word, '--fps=3'"},
      {{"--save-run", "-h"}, "--save-run: missing value (the next word, '-h'"},
      {{"--replay", "--fullscreen"}, "--replay: missing value"},
      {{"--dump=--seed"}, nullptr},
      {{"--dump", "--not-an-option"}, nullptr},
      {{"--dump", "-"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + std::string(" ") + (c.args.size() > 1 ? c.args[1] : ""));
    Options options;
    std::string error;
    bool parsed = ParseArguments({c.args.begin(), c.args.end()}, options, error);
    EXPECT_EQ(parsed, c.error == nullptr) << error;
    if (c.error != nullptr) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

// -h and -V bundled as GNU tools take them; any other letter is refused.
TEST(Options, ShortOptionsBundle) {
  struct Case {
    const char* word;
    bool parsed, help, version;
  };
  const Case cases[] = {{"-hV", true, true, true},  {"-Vh", true, true, true},
                        {"-hh", true, true, false}, {"-V", true, false, true},
                        {"-hx", false, false, false}, {"-", false, false, false},
                        {"-s", false, false, false}};
  for (const Case& c : cases) {
    Options options;
    std::string error;
    EXPECT_EQ(ParseArguments({c.word}, options, error), c.parsed) << c.word;
    EXPECT_EQ(options.help, c.help) << c.word;
    EXPECT_EQ(options.version, c.version) << c.word;
    if (!c.parsed) {
      EXPECT_NE(error.find(std::string("unknown option '") + c.word + "'"), std::string::npos) << error;
    }
  }
}

// A recording is a GIF, and its name says so.
TEST(Options, ARecordingsNameEndsInGif) {
  for (const char* name : {"x.gif", "X.GIF", "dir/run.Gif", "a.png.gif"}) {
    Options options;
    std::string error;
    EXPECT_TRUE(ParseArguments({"--record", name}, options, error)) << name << ": " << error;
    EXPECT_EQ(options.recordPath, name);
  }
  for (const char* name : {"x.png", "x", "x.gif.png", ".gif", "dir/.gif", "x.gi"}) {
    Options options;
    std::string error;
    EXPECT_FALSE(ParseArguments({"--record", name}, options, error)) << name;
    EXPECT_NE(error.find("must end in .gif, got '" + std::string(name) + "'"), std::string::npos)
        << error;
  }
}

// A bad word is quoted in its message cut to a readable length, and with
// its control characters and bytes that are not UTF-8 shown as \xNN; a
// file name is shown whole.
TEST(Options, MessagesQuoteBadWordsShortAndOnOneLine) {
  std::string huge(100000, 'x');
  std::string controlled = "a\nb\x1b[2Jc";
  struct Case {
    std::vector<std::string> args;
    std::string shown;  // what the message quotes
  };
  const Case cases[] = {
      {{"--display", huge}, "got '" + std::string(60, 'x') + "...'"},
      {{huge}, "unknown option '" + std::string(60, 'x') + "...'"},
      {{"--fps", controlled}, "got 'a\\x0Ab\\x1B[2Jc'"},
      {{"--record", "run\n.png"}, "got 'run\\x0A.png'"},
      // UTF-8 stays; bytes that are not, and a direction override, do not.
      {{"--fps", "\u0441\u043d\u0435\u0433 \u96ea"}, "got '\u0441\u043d\u0435\u0433 \u96ea'"},
      {{"--fps", "a\xff\xc3(\xed\xa0\x80"}, "got 'a\\xFF\\xC3(\\xED\\xA0\\x80'"},
      {{"--fps", "x\u202ey"}, "got 'x\\xE2\\x80\\xAEy'"},
      {{"--keys", "1:" + huge}, "bad item '1:" + std::string(58, 'x') + "...'"},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    ASSERT_FALSE(ParseArguments(c.args, options, error));
    EXPECT_NE(error.find(c.shown), std::string::npos) << error.substr(0, 200);
    EXPECT_LT(error.size(), 200u);
    EXPECT_EQ(error.find_first_of("\n\x1b"), std::string::npos);
  }
}

TEST(Options, FrameLimitsPastThirtyTwoBits) {
  for (int64_t frames : {int64_t{1} << 31, int64_t{5} << 40, INT64_MAX}) {
    std::string text = std::to_string(frames);
    Options options;
    std::string error;
    ASSERT_TRUE(ParseArguments({"--frames", text.c_str()}, options, error)) << error;
    EXPECT_EQ(options.frames, frames);
  }
}

TEST(Options, WithNoArgumentsTheProgramRunsAsAlways) {
  Options options;
  std::string error;
  ASSERT_TRUE(ParseArguments({}, options, error));
  EXPECT_EQ(options.display, DisplayKind::Auto);
  EXPECT_FALSE(options.seedGiven);
  EXPECT_EQ(options.frames, 0);
  EXPECT_EQ(options.fps, 0);
  EXPECT_TRUE(options.keys.empty());
  EXPECT_TRUE(options.dumpPath.empty());
  EXPECT_EQ(options.displaySettings.terminalMode, TerminalMode::Auto);
}

TEST(Options, TerminalModeNamesEachWayOfDrawing) {
  const std::pair<const char*, TerminalMode> cases[] = {
      {"auto", TerminalMode::Auto},       {"sixel", TerminalMode::Sixel},
      {"kitty", TerminalMode::Kitty},     {"braille", TerminalMode::Braille},
      {"blocks", TerminalMode::Blocks},
  };
  for (const auto& [name, mode] : cases) {
    for (bool inlineValue : {false, true}) {
      std::string joined = std::string("--terminal-mode=") + name;
      Options options;
      options.displaySettings.terminalMode = mode == TerminalMode::Auto ? TerminalMode::Kitty
                                                                        : TerminalMode::Auto;
      std::string error;
      ASSERT_TRUE(inlineValue ? ParseArguments({joined}, options, error)
                              : ParseArguments({"--terminal-mode", name}, options, error))
          << name << ": " << error;
      EXPECT_EQ(options.displaySettings.terminalMode, mode) << name;
    }
  }
}

TEST(Options, TerminalModeRefusesOtherNamesSayingWhichAreKnown) {
  for (const char* value : {"", "Sixel", "cells", "auto ", "braile"}) {
    Options options;
    std::string error;
    EXPECT_FALSE(ParseArguments({"--terminal-mode", value}, options, error)) << value;
    EXPECT_NE(error.find("--terminal-mode: expected auto, sixel, kitty, braille or blocks"),
              std::string::npos)
        << error;
  }
}

// --replay FILE: the saved line joins the command line. What the saved
// run fixes may not be given again; keys add up; nothing else belongs in
// the file.
TEST(Options, ASavedRunJoinsTheCommandLine) {
  struct Case {
    std::vector<const char*> args;  // the command line, besides --replay
    const char* saved;              // the file's text
    const char* error;              // a part of the error, or null
    uint32_t seed;
    int64_t frames;
    std::vector<ScriptedKey> keys;
  };
  const Case cases[] = {
      {{"--display", "headless"}, "--seed 7 --frames 90 --keys 5:s,9:#27\n", nullptr, 7, 90,
       {{5, 's'}, {9, 27}}},
      {{}, "  --seed=7\t--frames 4294967296 --keys 1:a --keys 1:f\r\n", nullptr, 7,
       int64_t{1} << 32, {{1, 'a'}, {1, 'f'}}},
      // A saved run is one line: a later --seed would win, a second run join.
      {{}, "--seed 7 --frames 9\n--seed 2", "more than one line", 0, 0, {}},
      {{}, "--seed=7 --frames 9\r\n--keys 1:a\n\n", "more than one line", 0, 0, {}},
      // Keys beside it come after the saved ones of the same frame.
      {{"--keys", "5:x,2:u"}, "--seed 1 --frames 9 --keys 5:s", nullptr, 1, 9,
       {{2, 'u'}, {5, 's'}, {5, 'x'}}},
      {{"--seed", "3"}, "--seed 7 --frames 9", "--seed is given both", 0, 0, {}},
      {{"--frames", "3"}, "--seed 7 --frames 9", "--frames is given both", 0, 0, {}},
      {{"--effects", "s"}, "--seed 7 --frames 9 --effects u", "--effects is given both", 0, 0, {}},
      {{}, "--seed 7 --display headless", "only --seed, --effects, --frames and --keys", 0, 0, {}},
      {{}, "--seed 7 --replay other.txt", "only --seed, --effects, --frames and --keys", 0, 0, {}},
      {{}, "--seed 7 --frames", "--frames: missing value", 0, 0, {}},
      {{}, "--seed 7 --keys 0:s", "--keys: bad item '0:s'", 0, 0, {}},
      // Every saved run names its frame count; a replay without one would
      // never end, whatever the command line says.
      {{}, "", "holds no --frames", 0, 0, {}},
      {{}, "--seed 7 --keys 3:s\n", "holds no --frames", 0, 0, {}},
      {{"--frames", "3"}, "--seed 7", "holds no --frames", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    std::vector<std::string> words = {"--replay", "run.txt"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    Options options;
    std::string error;
    ASSERT_TRUE(ParseArguments(words, options, error)) << error;
    EXPECT_EQ(options.replayPath, "run.txt");
    bool applied = ApplySavedRun(c.saved, options, error);
    if (c.error != nullptr) {
      EXPECT_FALSE(applied);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos);
      continue;
    }
    ASSERT_TRUE(applied) << error;
    EXPECT_TRUE(options.seedGiven);
    EXPECT_EQ(options.seed, c.seed);
    EXPECT_EQ(options.frames, c.frames);
    EXPECT_EQ(options.keys, c.keys);
  }
}

TEST(Options, OneSavedRunAtATime) {
  Options options;
  std::string error;
  EXPECT_FALSE(ParseArguments({"--replay", "a.txt", "--replay=b.txt"}, options, error));
  EXPECT_NE(error.find("--replay"), std::string::npos) << error;
}

TEST(Options, WindowSettingsComeFromTheCommandLine) {
  struct Case {
    std::vector<const char*> args;
    DisplaySettings settings;
  };
  auto with = [](auto change) {
    DisplaySettings settings;
    change(settings);
    return settings;
  };
  const Case cases[] = {
      {{"--fullscreen"}, with([](DisplaySettings& s) { s.fullscreen = true; })},
      {{"--screensaver"}, with([](DisplaySettings& s) { s.screensaver = true; })},
      {{"--root"}, with([](DisplaySettings& s) { s.rootWindow = true; })},
      {{"--scale", "fit"}, with([](DisplaySettings& s) { s.scale = WindowScale::Fit; })},
      {{"--scale=fit", "--scale", "integer"}, DisplaySettings{}},
      {{"--window-id", "4194317"}, with([](DisplaySettings& s) { s.windowId = 4194317; })},
      {{"--window-id=0x60000C"}, with([](DisplaySettings& s) { s.windowId = 0x60000C; })},
      {{"--window-id", "0Xffffffff"}, with([](DisplaySettings& s) { s.windowId = 0xFFFFFFFF; })},
      {{"--renderer", "software"}, with([](DisplaySettings& s) { s.renderer = WindowRenderer::Software; })},
      {{"--renderer=gpu"}, with([](DisplaySettings& s) { s.renderer = WindowRenderer::Gpu; })},
      {{"--renderer", "gpu", "--renderer", "auto"}, DisplaySettings{}},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseArguments({c.args.begin(), c.args.end()}, options, error))
        << c.args[0] << ": " << error;
    const DisplaySettings& got = options.displaySettings;
    EXPECT_EQ(got.fullscreen, c.settings.fullscreen) << c.args[0];
    EXPECT_EQ(got.screensaver, c.settings.screensaver) << c.args[0];
    EXPECT_EQ(got.rootWindow, c.settings.rootWindow) << c.args[0];
    EXPECT_EQ(got.scale, c.settings.scale) << c.args[0];
    EXPECT_EQ(got.windowId, c.settings.windowId) << c.args[0];
    EXPECT_EQ(got.renderer, c.settings.renderer) << c.args[0];
  }
}

TEST(Options, BadWindowSettingsNameTheOption) {
  struct Case {
    std::vector<const char*> args;
    const char* named;  // what the message must name
  };
  const Case cases[] = {
      {{"--scale", "2"}, "--scale"},          {{"--scale", "Fit"}, "--scale"},
      {{"--window-id", "0x"}, "--window-id"}, {{"--window-id", "12ab"}, "--window-id"},
      {{"--window-id", "0"}, "--window-id"},  {{"--window-id", "-5"}, "--window-id"},
      {{"--window-id", "0x100000000"}, "--window-id"},
      {{"--root=1"}, "--root=1"},             {{"--fullscreen", "yes"}, "'yes'"},
      {{"--renderer", "opengl"}, "--renderer"}, {{"--renderer"}, "--renderer"},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(ParseArguments({c.args.begin(), c.args.end()}, options, error))
        << c.named;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

// xscreensaver's window, and what a given window or screensaver mode
// implies: the window display, paced at 60 unless --fps says otherwise.
TEST(Options, TheEnvironmentsWindowAndItsDefaults) {
  struct Case {
    std::vector<const char*> args;
    const char* environment;  // XSCREENSAVER_WINDOW, or null when unset
    unsigned long windowId;
    DisplayKind display;
    int32_t fps;
    bool report = true;  // the "FPS:" line at the end
  };
  const Case cases[] = {
      {{}, nullptr, 0, DisplayKind::Auto, 0},
      {{}, "", 0, DisplayKind::Auto, 0},
      {{}, "0x60000C", 0x60000C, DisplayKind::Window, 60, false},
      {{}, "123", 123, DisplayKind::Window, 60, false},
      {{"--fps", "30"}, "0x60000C", 0x60000C, DisplayKind::Window, 30, false},
      {{"--window-id", "77"}, "0x60000C", 77, DisplayKind::Window, 60},
      {{"--root"}, "0x60000C", 0, DisplayKind::Window, 60},
      {{"--screensaver"}, nullptr, 0, DisplayKind::Auto, 60},
      {{"--screensaver", "--fps", "5"}, nullptr, 0, DisplayKind::Auto, 5},
      {{"--fullscreen"}, nullptr, 0, DisplayKind::Auto, 0},
      {{"--display", "headless"}, "0x10", 0x10, DisplayKind::Headless, 60, false},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseArguments({c.args.begin(), c.args.end()}, options, error)) << error;
    ASSERT_TRUE(ApplyEnvironment(c.environment, options, error)) << error;
    std::string name = (c.args.empty() ? "" : c.args[0]) + std::string(" / ") +
                       (c.environment != nullptr ? c.environment : "unset");
    EXPECT_EQ(options.displaySettings.windowId, c.windowId) << name;
    EXPECT_EQ(options.display, c.display) << name;
    EXPECT_EQ(options.fps, c.fps) << name;
    EXPECT_EQ(options.frameRateReport, c.report) << name;
  }
}

TEST(Options, ABadEnvironmentWindowIsRefusedByName) {
  // The whole value must be a number, so even a line break after a good id is refused.
  for (const char* value : {"0x", "window", "0x60000C\n", "-1"}) {
    Options options;
    std::string error;
    EXPECT_FALSE(ApplyEnvironment(value, options, error)) << value;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the variable's name.
    EXPECT_EQ(error.rfind("XSCREENSAVER_WINDOW: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// xscreensaver's settings program builds the command line from the hack's
// settings file: each setting's option, at each end of its range, must be
// one the program takes, and the check boxes must give the effects they
// are named for, alone and all together.
TEST(Options, TheXScreenSaverSettingsGiveOptionsTheProgramTakes) {
  std::ifstream file(XSCREENSAVER_SETTINGS);
  std::stringstream text;
  text << file.rdbuf();
  std::string xml = text.str();
  ASSERT_NE(xml.find("<screensaver name=\"particles\""), std::string::npos);
  auto parses = [](const std::vector<std::string>& words, Options& options) {
    std::string error;
    bool ok = ParseArguments(words, options, error);
    EXPECT_TRUE(ok) << words[0] << ": " << error;
    return ok;
  };
  std::regex number("<number[^>]*arg=\"([^\"]*)\"[^>]*low=\"([0-9]+)\"[^>]*high=\"([0-9]+)\"");
  std::vector<std::string> numbers;
  for (std::sregex_iterator it(xml.begin(), xml.end(), number), end; it != end; ++it) {
    std::string arg = (*it)[1];
    numbers.push_back(arg.substr(0, arg.find(' ')));
    EXPECT_EQ(arg.substr(arg.find(' ')), " %");
    for (std::string value : {(*it)[2].str(), (*it)[3].str()}) {
      Options options;
      parses({numbers.back(), value}, options);
    }
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"--fps"}));
  // The seed is typed: any seed the program takes goes through as typed.
  std::regex field("<string[^>]*arg=\"([^\"]*) %\"");
  std::smatch seed;
  ASSERT_TRUE(std::regex_search(xml, seed, field));
  EXPECT_EQ(seed[1], "--seed");
  for (std::string value : {"0", "7", "100000000", "4294967295"}) {
    Options options;
    parses({seed[1], value}, options);
    EXPECT_EQ(std::to_string(options.seed), value);
  }
  // Every box is ticked by default, and an unticked one switches its effect off.
  std::regex box("<boolean id=\"([a-z]+)\"[^>]*arg-unset=\"([^\" ]*) ([^\"]*)\"");
  std::vector<std::string> unticked;
  const std::pair<std::string, bool StartEffects::*> kBoxes[] = {
      {"snow", &StartEffects::snow},
      {"fireworks", &StartEffects::fireworks},
      {"fountains", &StartEffects::fountains},
      {"swirl", &StartEffects::swirl}};
  for (std::sregex_iterator it(xml.begin(), xml.end(), box), end; it != end; ++it) {
    ASSERT_LT(unticked.size() / 2, std::size(kBoxes));
    EXPECT_EQ((*it)[1], kBoxes[unticked.size() / 2].first);
    unticked.push_back((*it)[2]);
    unticked.push_back((*it)[3]);
    Options options;
    parses({unticked.end()[-2], unticked.back()}, options);
    StartEffects alone;
    alone.*kBoxes[unticked.size() / 2 - 1].second = false;
    EXPECT_EQ(options.effects, alone) << unticked.back();
  }
  EXPECT_EQ(unticked.size(), 2 * std::size(kBoxes));
  Options none;
  parses(unticked, none);
  EXPECT_EQ(none.effects, (StartEffects{false, false, false, false}));
  // The settings program reads the command line back into its settings,
  // taking a word as the value of the option before it unless the word
  // looks like an option itself ("-" and a letter). Every option it wrote
  // must come back with its own value.
  std::vector<std::string> line = {"--fps", "30", "--seed", "7"};
  line.insert(line.end(), unticked.begin(), unticked.end());
  for (size_t i = 0; i < line.size(); i += 2) {
    ASSERT_LT(i + 1, line.size());
    const std::string& next = line[i + 1];
    EXPECT_FALSE(next.size() > 1 && next[0] == '-' && std::isalpha(static_cast<unsigned char>(next[1])))
        << line[i] << " would be read back without its value";
    EXPECT_FALSE(next.starts_with("--")) << line[i] << " would be read back with " << next;
  }
}

TEST(Options, EffectsNameThoseThatStartOnAndOnlyThoseEveryValueNames) {
  struct Case {
    std::vector<const char*> values;  // one --effects option each
    StartEffects effects;
  };
  const Case cases[] = {
      {{"sfua"}, {true, true, true, true}},
      {{"su"}, {true, false, true, false}},
      {{"as"}, {true, false, false, true}},
      {{"none"}, {false, false, false, false}},
      {{"fua", "sfa"}, {false, true, false, true}},
      {{"fua", "sua", "sfa", "sfu"}, {false, false, false, false}},
      {{"sf", "sfua"}, {true, true, false, false}},
      {{"s", "none"}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    for (const char* value : c.values) {
      words.insert(words.end(), {"--effects", value});
    }
    Options options;
    std::string error;
    ASSERT_TRUE(ParseArguments(words, options, error)) << error;
    EXPECT_TRUE(options.effectsGiven);
    EXPECT_EQ(options.effects, c.effects) << c.values[0];
    StartEffects back;
    ASSERT_TRUE(ApplyEffectLetters(EffectLetters(c.effects), back));
    EXPECT_EQ(back, c.effects) << EffectLetters(c.effects);
  }
  for (const char* value : {"", "-", "x", "S", "ss", "sfuas", "s,f", "s f", "-s", "None", "nones"}) {
    Options options;
    std::string error;
    EXPECT_FALSE(ParseArguments({"--effects", value}, options, error)) << value;
    EXPECT_EQ(error.rfind("--effects: expected", 0), 0u) << error;
    EXPECT_NE(error.find(std::string("got '") + value + "'"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}
