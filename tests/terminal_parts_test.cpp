// The terminal display's parts that need no terminal: reading the
// terminal's answers, choosing the way of drawing, placing the picture,
// and leaving padding out of terminfo's sequences.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/abilities.h"
#include "platform/terminal/cell_picture_place.h"
#include "platform/terminal/terminfo.h"
#include "support/environment_variable.h"

namespace {

TEST(TerminalAnswers, ReadEachAnswerAndKeepTheKeysBetween) {
  struct Case {
    const char* bytes;
    bool answered, sixel, kitty;
    int cellWidth, cellHeight, areaWidth, areaHeight;
    const char* typed;
    int sixelWidth = 0, sixelHeight = 0;
  };
  const Case cases[] = {
      {"\x1b[?62;22c", true, false, false, 0, 0, 0, 0, ""},
      {"\x1b[?63;1;2;4;6;9c", true, true, false, 0, 0, 0, 0, ""},
      {"\x1b[?4;6c", true, false, false, 0, 0, 0, 0, ""},  // 4 as the class is no attribute
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62c", true, false, true, 0, 0, 0, 0, ""},
      {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", true, false, false, 0, 0, 0, 0, ""},
      {"\x1b[6;20;10t\x1b[4;1200;2000t\x1b[?1;2c", true, false, false, 10, 20, 2000, 1200, ""},
      {"s\x1b[6;16;8tu\x1b[?62c", true, false, false, 8, 16, 0, 0, "su"},
      {"\x1b[Af", false, false, false, 0, 0, 0, 0, "\x1b[Af"},  // an arrow is a key
      {"\x1b[?62;4", false, false, false, 0, 0, 0, 0, ""},  // cut short: no keys
      {"\x1b]11;rgb:0/0/0\x07s\x1b]10;x\x1b\\u\x1b[?62c", true, false, false, 0, 0, 0, 0, "su"},
      // Numbers past what any size is are bounded, not overflowed.
      {"\x1b[6;99999999999;4294967296t\x1b[?62c", true, false, false, 65535, 65535, 0, 0, ""},
      {"", false, false, false, 0, 0, 0, 0, ""},
      {"\x1b[?2;0;1000;1000S\x1b[?63;4c", true, true, false, 0, 0, 0, 0, "", 1000, 1000},
      {"\x1b[?2;3;0S\x1b[?63;4c", true, true, false, 0, 0, 0, 0, ""},  // refused: no limit known
  };
  for (const Case& c : cases) {
    TerminalAbilities abilities;
    std::string typed;
    ReadAnswers(c.bytes, abilities, typed);
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(abilities.answered, c.answered);
    EXPECT_EQ(abilities.sixel, c.sixel);
    EXPECT_EQ(abilities.kitty, c.kitty);
    EXPECT_EQ(abilities.cellWidth, c.cellWidth);
    EXPECT_EQ(abilities.cellHeight, c.cellHeight);
    EXPECT_EQ(abilities.areaWidth, c.areaWidth);
    EXPECT_EQ(abilities.areaHeight, c.areaHeight);
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(abilities.sixelWidth, c.sixelWidth);
    EXPECT_EQ(abilities.sixelHeight, c.sixelHeight);
  }
}

// Where the reading stopped inside an answer, the key reader goes on
// skipping it: the rest of it, when it comes, is no key.
TEST(TerminalAnswers, SayWhereTheyWereCutOff) {
  using S = SequenceSkipper::State;
  struct Case {
    const char* bytes;
    bool escape;
    S state;
    bool privateControl;
    const char* typed;
  };
  const Case cases[] = {
      {"s\x1b", true, S::None, false, "s"},
      {"\x1b[?62;4", false, S::Control, true, ""},
      {"u\x1b[6;20", false, S::Control, false, "u"},
      {"\x1b[", false, S::Control, false, ""},
      {"\x1b_Gi=31;O", false, S::String, false, ""},
      {"\x1b_Gi=31;OK\x1b", false, S::StringEscape, false, ""},
      {"\x1b]11;rgb:00", false, S::Os, false, ""},
      {"\x1b[?62c", false, S::None, false, ""},
      {"\x1bOA", false, S::None, false, "\x1bOA"},  // a key, for the key reader
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    TerminalAbilities abilities;
    std::string typed;
    AnswerCut cut = ReadAnswers(c.bytes, abilities, typed);
    EXPECT_EQ(cut.escape, c.escape);
    EXPECT_EQ(cut.state, c.state);
    EXPECT_EQ(cut.privateControl, c.privateControl);
    EXPECT_EQ(typed, c.typed);
  }
}

// The rest of an answer, fed byte by byte, is skipped whole; the byte
// after it is a key again, and the end of Device Attributes is told.
TEST(TerminalAnswers, TheSkipperSwallowsAnswersByteByByte) {
  struct Case {
    const char* afterEscape;  // the bytes after the answer's Esc
    bool attributes;          // it was the answer to Device Attributes
  };
  const Case cases[] = {
      {"[?64;1;2;6;9;15;16;17;18;21;22;28c", true},  // xterm's, 36 bytes
      {"[6;2000;1000t", false},
      {"]11;rgb:0000/0000/0000\x07", false},
      {"]11;rgb:0000/0000/0000\x1b\\", false},
      {"_Gi=31;OK\x1b\\", false},
      {"P1$r0m\x1b\\", false},
      {"OZ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.afterEscape)));
    SequenceSkipper skipper;
    std::string rest = c.afterEscape;
    ASSERT_TRUE(skipper.Begin(rest[0]));
    for (size_t i = 1; i < rest.size(); ++i) {
      ASSERT_TRUE(skipper.Active()) << "ended early, at " << i;
      EXPECT_TRUE(skipper.Take(static_cast<unsigned char>(rest[i])));
    }
    EXPECT_FALSE(skipper.Active());
    EXPECT_EQ(skipper.TakeDeviceAttributes(), c.attributes);
    EXPECT_FALSE(skipper.Take('s'));  // a key again
  }
  SequenceSkipper skipper;
  EXPECT_FALSE(skipper.Begin('s'));  // Esc then s: the Esc key, then s
  // An overlong control sequence stops swallowing keys.
  ASSERT_TRUE(skipper.Begin('['));
  int swallowed = 0;
  while (skipper.Take('1')) {
    ++swallowed;
  }
  EXPECT_LT(swallowed, 1000);
}

TEST(TerminalAnswers, QuestionsEndWithTheOneEveryTerminalAnswers) {
  for (bool pictures : {false, true}) {
    for (bool pixels : {false, true}) {
      std::string questions = Questions(pictures, pixels);
      EXPECT_TRUE(questions.ends_with("\x1b[c"));
      EXPECT_EQ(questions.find("\x1b_G") != std::string::npos, pictures);
      EXPECT_EQ(questions.find("\x1b[16t") != std::string::npos, pixels);
      EXPECT_EQ(questions.find("S"), std::string::npos) << "a sixel question for every terminal";
    }
  }
  EXPECT_TRUE(SixelQuestions().starts_with("\x1b[?2;4;0S"));  // the most, not the present
  EXPECT_TRUE(SixelQuestions().ends_with("\x1b[c"));
}

TEST(TerminalDrawing, FollowsTheModeTheTerminalAndTheLocale) {
  using M = TerminalMode;
  using D = Drawing;
  struct Case {
    M mode;
    const char* term;
    bool utf8, multiplexer, kitty, sixel;
    D drawing;
  };
  const Case cases[] = {
      {M::Auto, "xterm", true, false, false, false, D::Braille},
      {M::Auto, "xterm", false, false, false, false, D::Blocks},
      {M::Auto, "xterm", true, false, false, true, D::Sixel},
      {M::Auto, "xterm-kitty", true, false, true, false, D::Kitty},
      {M::Auto, "wezterm", true, false, true, true, D::Kitty},  // exact colours first
      {M::Auto, "screen", true, true, true, true, D::Braille},  // tmux passes no pictures
      {M::Auto, "linux", true, false, false, false, D::Blocks},
      {M::Auto, "linux-16color", true, false, false, true, D::Blocks},
      {M::Braille, "linux", false, false, false, false, D::Braille},
      {M::Blocks, "xterm", true, false, true, true, D::Blocks},
      {M::Sixel, "screen", true, true, false, false, D::Sixel},
      {M::Kitty, "xterm", false, false, false, false, D::Kitty},
  };
  for (const Case& c : cases) {
    TerminalFacts facts{c.term, c.utf8, c.multiplexer};
    TerminalAbilities abilities;
    abilities.kitty = c.kitty;
    abilities.sixel = c.sixel;
    EXPECT_EQ(ChooseDrawing(c.mode, facts, abilities), c.drawing)
        << c.term << " mode " << static_cast<int>(c.mode);
  }
}

TEST(TerminalDrawing, AsksOnlyInAutoWhereAnAnswerHelps) {
  EXPECT_TRUE(WorthAsking(TerminalMode::Auto, {"xterm", true, false}));
  EXPECT_FALSE(WorthAsking(TerminalMode::Auto, {"xterm", true, true}));
  EXPECT_FALSE(WorthAsking(TerminalMode::Auto, {"linux", true, false}));
  EXPECT_FALSE(WorthAsking(TerminalMode::Braille, {"xterm", true, false}));
}

TEST(PicturePlacement, LargestWholeScaleCentredOnACellOrShrunkToFit) {
  struct Case {
    TerminalSize size;
    int rows;
    bool fits;
    CellPicturePlace place;
    int maxWidth = 0, maxHeight = 0;  // the largest picture the terminal shows
  };
  const Case cases[] = {
      {{60, 200, 10, 20}, 59, true, {2, 5, 36, 1280, 960}},
      {{60, 200, 10, 20}, 60, true, {2, 6, 36, 1280, 960}},
      {{24, 80, 8, 20}, 24, true, {1, 0, 0, 640, 480}},
      // Too small at 1x: shrunk, the tighter side setting the size.
      {{24, 80, 8, 20}, 23, true, {0, 0, 1, 613, 460}},
      {{50, 100, 6, 13}, 49, true, {0, 7, 0, 600, 450}},
      {{24, 80, 6, 13}, 23, true, {0, 0, 6, 398, 299}},  // xterm's first size
      {{120, 400, 10, 20}, 119, true, {4, 11, 72, 2560, 1920}},
      {{60, 200, 0, 0}, 59, false, {}},  // cell size not known
      {{60, 200, 10, 20}, 59, true, {1, 17, 68, 640, 480}, 1000, 1000},  // xterm's default
      {{60, 200, 10, 20}, 59, true, {0, 18, 70, 600, 450}, 600, 1000},
      {{0, 200, 10, 20}, 0, false, {}},
  };
  for (const Case& c : cases) {
    CellPicturePlace place;
    ASSERT_EQ(PlacePictureInCells(c.size, c.rows, place, c.maxWidth, c.maxHeight), c.fits)
        << c.size.cols << "x" << c.size.rows << " of " << c.size.cellWidth << "x" << c.size.cellHeight;
    if (c.fits) {
      EXPECT_EQ(place.scale, c.place.scale);
      EXPECT_EQ(place.row, c.place.row);
      EXPECT_EQ(place.col, c.place.col);
      EXPECT_EQ(place.width, c.place.width);
      EXPECT_EQ(place.height, c.place.height);
    }
  }
}

TEST(Terminfo, PaddingIsLeftOut) {
  const std::pair<const char*, const char*> cases[] = {
      {"\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[%i%p1%d;%p2%dH"},
      {"\x1b[H\x1b[J$<50/>", "\x1b[H\x1b[J"},
      {"$<2*>\x1b[K", "\x1b[K"},
      {"costs $5", "costs $5"},
      {"\x1b[m$<", "\x1b[m$<"},  // no end: no padding
  };
  for (const auto& [text, expected] : cases) {
    char out[64];
    size_t length = CopyWithoutPadding(text, out, sizeof out);
    EXPECT_EQ(std::string(out, length), expected);
  }
}

}  // namespace

// The wait for a terminal's answers is the compiled-in one unless the
// environment gives whole milliseconds in range; anything else leaves it.
TEST(TerminalAnswers, TheEnvironmentSetsTheirLimitInWholeMillisecondsElseTheDefault) {
  struct Case {
    const char* value;  // null: unset
    int milliseconds;
  };
  const Case kCases[] = {
      {nullptr, kQuestionMs}, {"1", 1},          {"60000", 60000},     {"0", kQuestionMs},
      {"60001", kQuestionMs}, {"-5", kQuestionMs}, {"2.5", kQuestionMs}, {"", kQuestionMs},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
    EnvironmentVariable limit(kAnswerLimitVariable, c.value);
    EXPECT_EQ(QuestionMs(), c.milliseconds);
  }
}
