#include <gtest/gtest.h>

#include "driver/options.h"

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
  const char* argv[] = {"particles", "--seed=4294967295", "--frames", "12", "--display=headless",
                        "--keys", "3:s", "--dump", "x.png", "--fps=60"};
  Options options;
  std::string error;
  ASSERT_TRUE(ParseOptions(10, argv, options, error)) << error;
  EXPECT_TRUE(options.seedGiven);
  EXPECT_EQ(options.seed, 4294967295u);
  EXPECT_EQ(options.frames, 12);
  EXPECT_EQ(options.display, DisplayKind::Headless);
  EXPECT_EQ(options.keys, (std::vector<ScriptedKey>{{3, 's'}}));
  EXPECT_EQ(options.dumpPath, "x.png");
  EXPECT_EQ(options.fps, 60);
}

TEST(Options, FrameLimitsPastThirtyTwoBits) {
  for (int64_t frames : {int64_t{1} << 31, int64_t{5} << 40, INT64_MAX}) {
    std::string text = std::to_string(frames);
    const char* argv[] = {"particles", "--frames", text.c_str()};
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions(3, argv, options, error)) << error;
    EXPECT_EQ(options.frames, frames);
  }
}

TEST(Options, WithNoArgumentsTheProgramRunsAsAlways) {
  const char* argv[] = {"particles"};
  Options options;
  std::string error;
  ASSERT_TRUE(ParseOptions(1, argv, options, error));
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
      const char* separate[] = {"particles", "--terminal-mode", name};
      const char* together[] = {"particles", joined.c_str()};
      Options options;
      options.displaySettings.terminalMode = mode == TerminalMode::Auto ? TerminalMode::Kitty
                                                                        : TerminalMode::Auto;
      std::string error;
      ASSERT_TRUE(inlineValue ? ParseOptions(2, together, options, error)
                              : ParseOptions(3, separate, options, error))
          << name << ": " << error;
      EXPECT_EQ(options.displaySettings.terminalMode, mode) << name;
    }
  }
}

TEST(Options, TerminalModeRefusesOtherNamesSayingWhichAreKnown) {
  for (const char* value : {"", "Sixel", "cells", "auto ", "braile"}) {
    const char* argv[] = {"particles", "--terminal-mode", value};
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions(3, argv, options, error)) << value;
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
      {{}, "  --seed=7\t--frames 4294967296\r\n--keys 1:a --keys 1:f\n\n", nullptr, 7,
       int64_t{1} << 32, {{1, 'a'}, {1, 'f'}}},
      // Keys beside it come after the saved ones of the same frame.
      {{"--keys", "5:x,2:u"}, "--seed 1 --frames 9 --keys 5:s", nullptr, 1, 9,
       {{2, 'u'}, {5, 's'}, {5, 'x'}}},
      {{"--seed", "3"}, "--seed 7 --frames 9", "--seed is given both", 0, 0, {}},
      {{"--frames", "3"}, "--seed 7 --frames 9", "--frames is given both", 0, 0, {}},
      {{}, "--seed 7 --display headless", "only --seed, --frames and --keys", 0, 0, {}},
      {{}, "--seed 7 --replay other.txt", "only --seed, --frames and --keys", 0, 0, {}},
      {{}, "--seed 7 --frames", "--frames: missing value", 0, 0, {}},
      {{}, "--seed 7 --keys 0:s", "--keys: bad item '0:s'", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    std::vector<const char*> argv = {"particles", "--replay", "run.txt"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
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
  const char* argv[] = {"particles", "--replay", "a.txt", "--replay=b.txt"};
  Options options;
  std::string error;
  EXPECT_FALSE(ParseOptions(4, argv, options, error));
  EXPECT_NE(error.find("--replay"), std::string::npos) << error;
}
