#include <gtest/gtest.h>

#include <cstring>

#include "support/engine_fixture.h"

TEST(Startup, SetsEveryEffectsStartingState) {
  Engine e(42);
  State& s = e.s;
  EXPECT_TRUE(s.snowOn && s.fireworksOn && s.fountainsOn && s.swirlOn);
  EXPECT_EQ(s.swirlAngle, 360.0);
  EXPECT_EQ(s.orbitAngle, 1.0);
  EXPECT_EQ(s.frameCount, 0);
  EXPECT_EQ(s.loopIndex, kFlakeCount);  // the last start-up loop seeds the flakes
  for (int i = 1; i <= kRocketCount; ++i) {
    EXPECT_TRUE(s.rockets[i].done);
    EXPECT_EQ(s.rockets[i].t, 0.0);
  }
  for (int i = 1; i <= kFountainDropCount; ++i) {
    EXPECT_TRUE(s.fountainDrops[i].done);
  }
  Particle zero{};
  for (int i = 1; i <= kSwirlDropCount; ++i) {
    EXPECT_EQ(std::memcmp(&s.swirlDrops[i], &zero, sizeof zero), 0);
  }
  EXPECT_TRUE(s.platform.screen.open);
  // Start-up draws only the 300 flakes' four numbers each.
  RandomGenerator replay{42};
  for (int i = 0; i < 4 * kFlakeCount; ++i) {
    Random(replay, 2);
  }
  EXPECT_EQ(s.platform.random.seed, replay.seed);
}

TEST(FrameLoop, KeysActOnlyOnTheirExactCodes) {
  struct Case {
    uint8_t key;
    bool State::*flag;
  };
  const Case toggles[] = {{'s', &State::snowOn}, {'f', &State::fireworksOn},
                          {'u', &State::fountainsOn}, {'a', &State::swirlOn}};
  for (const Case& c : toggles) {
    Engine e;
    HandleKey(e.s, c.key);
    EXPECT_FALSE(e.s.*c.flag) << c.key;
    HandleKey(e.s, c.key);
    EXPECT_TRUE(e.s.*c.flag) << c.key;
  }
  for (int key = 0; key < 256; ++key) {
    if (key == 's' || key == 'f' || key == 'u' || key == 'a') {
      continue;
    }
    Engine e;
    auto writes = e.WritesOf([&] { HandleKey(e.s, static_cast<uint8_t>(key)); });
    EXPECT_TRUE(writes.empty()) << key;
    EXPECT_TRUE(e.s.snowOn && e.s.fireworksOn && e.s.fountainsOn && e.s.swirlOn) << key;
  }
}

TEST(FrameLoop, OneKeyPerFrameAndEscEndsTheFrameItIsReadIn) {
  Engine e;
  for (uint8_t code : {uint8_t{0}, uint8_t{'s'}, uint8_t{'S'}, uint8_t{27}}) {
    PushKeyCode(e.s.platform.keys, code);
  }
  std::vector<bool> snow;
  StopReason reason = StopReason::None;
  while (reason == StopReason::None && e.s.frameCount < 10) {
    reason = StepFrame(e.s);
    snow.push_back(e.s.snowOn);
  }
  EXPECT_EQ(reason, StopReason::Escape);
  EXPECT_EQ(e.s.frameCount, 4);  // the frame Esc is read in counts
  EXPECT_EQ(e.s.lastKey, 27);
  // The extended key's 0 does nothing; its second code toggles a frame later.
  EXPECT_EQ(snow, (std::vector<bool>{true, false, false, false}));
}

TEST(FrameLoop, ScriptedKeysEnterBeforeThePollOfTheirFrameAndWaitTheirTurn) {
  Engine e;
  e.s.run.script = {{2, 's'}, {2, 'f'}, {2, 'u'}, {5, 'a'}};
  e.s.run.frameLimit = 6;
  std::vector<int> onCounts;
  while (StepFrame(e.s) == StopReason::None) {
    onCounts.push_back(e.s.snowOn + e.s.fireworksOn + e.s.fountainsOn + e.s.swirlOn);
  }
  onCounts.push_back(e.s.snowOn + e.s.fireworksOn + e.s.fountainsOn + e.s.swirlOn);
  EXPECT_EQ(e.s.frameCount, 6);
  EXPECT_EQ(onCounts, (std::vector<int>{4, 3, 2, 1, 0, 0}));
}

TEST(FrameLoop, TheScriptOutlastsAFullKeyBuffer) {
  Engine e;
  for (int i = 0; i < 100; ++i) {
    e.s.run.script.push_back({1, 'x'});
  }
  e.s.run.script.push_back({1, 27});
  StopReason reason = StopReason::None;
  while (reason == StopReason::None && e.s.frameCount < 1000) {
    reason = StepFrame(e.s);
  }
  EXPECT_EQ(reason, StopReason::Escape);
  EXPECT_EQ(e.s.frameCount, 101);
}

TEST(ExitReport, FrameRateIsFramesOverRoundedWholeSeconds) {
  struct Case {
    int64_t frames;
    uint32_t start;
    uint32_t end;
    int64_t figure;
  };
  const Case cases[] = {
      {1000, 0, 50, 333},             // 2.75 s round to 3
      {150, 0, 45, 75},               // 150 frames at 60 a second: 2.47 s count as 2
      {1000, 100, 110, 1000},         // 10 ticks: 1 s
      {1000, 100, 127, 1000},         // 27 ticks: still 1 s
      {1000, 100, 128, 500},          // 28 ticks: 2 s
      {777, 100, 109, 777},           // under a second: the count itself
      {5, 7, 7, 5},                   // no time at all
      {1000, 65530, 65540, 1000},     // the 16-bit count wraps between the marks
      {182000, 0, 32760, 101},        // 1800 s
      {3600000, 0, 65520, 1000},      // an hour: beyond 16 bits
      {3600000, 0x0000FFF0, 0x0001FFE0, 1000},
      {int64_t{1} << 33, 0, 182, 858993459},              // 2^33 frames in 10 s
      {int64_t{3} << 40, 0, 18200, 3298534883},            // 1000 s, past 2^31 a second
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameRateFigure(c.frames, c.start, c.end), c.figure) << c.start << ".." << c.end;
  }
}

// A run goes on past 2^31 frames: the count, the frame limit and the
// scripted keys' frames all hold such numbers. Started near the limit so
// that the test need not run two billion frames.
TEST(FrameLoop, CountsPastThirtyTwoBits) {
  constexpr int64_t kStart = (int64_t{1} << 31) - 2;
  Engine e(5);
  e.s.frameCount = kStart;
  e.s.run.frameLimit = kStart + 4;
  e.s.run.script = {{kStart + 3, 's'}};
  StopReason reason = StopReason::None;
  int steps = 0;
  while (reason == StopReason::None && steps < 10) {
    reason = StepFrame(e.s);
    ++steps;
    EXPECT_EQ(e.s.frameCount, kStart + steps);
    EXPECT_EQ(e.s.snowOn, e.s.frameCount < kStart + 3) << e.s.frameCount;
  }
  EXPECT_EQ(reason, StopReason::FrameLimit);
  EXPECT_EQ(e.s.frameCount, (int64_t{1} << 31) + 2);
}
