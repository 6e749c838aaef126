/*
 * Drives the snow effect on a headless engine and checks flake state and logged pixel writes
 * against values worked out by hand. SnowStep moves the one flake that loopIndex names, so tests
 * that call it directly set the index first, mostly through OnlyFlake. SnowPhase is used where a
 * flake may come to rest, with the other effects switched off. Where the outcome hangs on a random
 * draw, the generator is replayed from its seed or primed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/snow.h"
#include "support/engine_fixture.h"

namespace {

// Flake 1 set up by hand; the driver's loop index points at it.
Flake& OnlyFlake(Engine& e, int16_t phase, double x, double y, double fallSpeed, double drift = 0) {
  e.s.loopIndex = 1;
  Flake& flake = e.s.flakes[1];
  flake = {phase, x, y, fallSpeed, drift};
  return flake;
}

// Steps until the drift first changes; returns that step's number.
int FirstTurn(Engine& e, Flake& flake) {
  // The flake must start with drift 0, or the first step would count as a turn. The 52 steps cover
  // one full cycle of phases, 0 to 51, so a result of 0 means that it never turned.
  for (int step = 1; step <= 52; ++step) {
    SnowStep(e.s, 15);
    if (flake.drift != 0) {
      return step;
    }
  }
  return 0;
}

}  // namespace

TEST(Snow, SeedingDrawsColumnRowSpeedPhaseAndDrawsNothing) {
  Engine e(77);
  for (int i = 1; i <= kFlakeCount; ++i) {
    const Flake& f = e.s.flakes[i];
    ASSERT_GE(f.x, 0);
    ASSERT_LE(f.x, 639);
    ASSERT_GE(f.y, 1);
    ASSERT_LE(f.y, 460);
    ASSERT_GE(f.phase, 0);
    ASSERT_LE(f.phase, 49);
    ASSERT_EQ(f.drift, 0);
  }
  // Replay the draws of flake 1 from the seed.
  RandomGenerator replay{77};
  // Each Random call advances the generator, so these four checks must stay in the order of
  // seeding: column, row, speed, phase.
  EXPECT_EQ(e.s.flakes[1].x, Random(replay, 640));
  EXPECT_EQ(e.s.flakes[1].y, Random(replay, 460) + 1);
  EXPECT_EQ(e.s.flakes[1].fallSpeed, Random(replay, 5) / 5.0 + 0.5);
  EXPECT_EQ(e.s.flakes[1].phase, Random(replay, 50));
}

TEST(Snow, StepErasesMovesAndDraws) {
  Engine e;
  Flake& flake = OnlyFlake(e, 25, 100.4, 200.6, 0.7);
  auto writes = e.WritesOf([&] { SnowStep(e.s, 15); });
  // Phase 25 becomes 26: the right turn moves the very first step.
  EXPECT_EQ(flake.phase, 26);
  EXPECT_DOUBLE_EQ(flake.drift, 0.2);
  // The row does not change: 200.6 and 200.6 + 0.7 = 201.3 both round to 201. The column goes from
  // 100 to 101, as 100.6 rounds up.
  std::vector<PixelWrite> expected{{100, 201, 0}, {Sum16(Round(100.4 + 0.2)), 201, 15}};
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(e.Pixel(101, 201), 15);
}

TEST(Snow, FirstTurnDependsOnTheStartingPhase) {
  struct Case {
    int16_t phase;
    int step;
    double drift;
  };
  // The turns come on reaching phase 26 (right) and phase 50 (left): from 30 it takes 20 steps to
  // reach 50, from 0 it takes 26 to reach 26.
  for (Case c : {Case{25, 1, 0.2}, Case{49, 1, -0.2}, Case{26, 24, -0.2}, Case{0, 26, 0.2},
                 Case{30, 20, -0.2}}) {
    Engine e;
    Flake& flake = OnlyFlake(e, c.phase, 300, 10, 0.5);
    EXPECT_EQ(FirstTurn(e, flake), c.step) << c.phase;
    EXPECT_EQ(flake.drift, c.drift) << c.phase;
  }
}

TEST(Snow, PhaseCyclesThroughFiftyTwoStepsAndDriftsLeft) {
  Engine e;
  Flake& flake = OnlyFlake(e, 51, 300, 10, 0.5, -0.2);
  SnowStep(e.s, 15);
  EXPECT_EQ(flake.phase, 0);
  int16_t highest = 0;
  double startX = flake.x;
  for (int i = 0; i < 52; ++i) {
    SnowStep(e.s, 15);
    highest = std::max(highest, flake.phase);
  }
  EXPECT_EQ(highest, 51);
  EXPECT_EQ(flake.phase, 0);
  // Of the 52 steps, the 24 that reach phases 26 to 49 go right and the other 28 go left: (24 -
  // 28) * 0.2 = -0.8.
  EXPECT_NEAR(flake.x - startX, -0.8, 1e-9);
}

TEST(Snow, FlakesComeToRestOnlyBelowTheFloorTheyDraw) {
  struct Case {
    double y;
    uint32_t floorDraw;  // Random(9): the floor is 470 + this
    bool rests;
  };
  // The height before the fall counts, and it must be strictly below the floor: 470.0 with floor
  // 470 falls on, though 470.0 + 1.3 would be past it.
  for (Case c : {Case{470.0, 0, false}, Case{470.5, 0, true}, Case{470.5, 1, false},
                 Case{478.5, 8, true}, Case{479.0, 8, true}, Case{478.0, 8, false}}) {
    Engine e;
    e.s.fireworksOn = e.s.fountainsOn = e.s.swirlOn = false;
    for (int i = 1; i <= kFlakeCount; ++i) {
      e.s.flakes[i] = {3, 50.0 + i, 100, 0.5, 0};
    }
    e.s.flakes[1] = {7, 333, c.y, 1.3, -0.2};
    // Only the next draw is primed, so the floor of flake 1 must be the first number SnowPhase
    // takes.
    PrimeRandom(e.s, StateGiving(c.floorDraw, 9));
    SnowPhase(e.s);
    const Flake& flake = e.s.flakes[1];
    EXPECT_EQ(flake.y == 1.0, c.rests) << c.y << " " << c.floorDraw;
    if (c.rests) {
      EXPECT_EQ(flake.phase, 7);  // phase and drift carry on
      EXPECT_EQ(flake.drift, -0.2);
      EXPECT_TRUE(flake.fallSpeed == 0.5 || flake.fallSpeed == 0.7 || flake.fallSpeed == 0.9 ||
                  flake.fallSpeed == 1.1 || flake.fallSpeed == 1.3);
    }
  }
}

TEST(Snow, ARestingFlakeLeavesItsPixelAndNextErasesRowOne) {
  Engine e;
  e.s.fireworksOn = e.s.fountainsOn = e.s.swirlOn = false;
  e.s.flakes[1] = {7, 333, 475, 1.3, 0};
  e.s.loopIndex = 1;
  SnowStep(e.s, 15);  // draws it at row Round(476.3) = 476
  ASSERT_EQ(e.Pixel(333, 476), 15);
  e.s.flakes[1].y = 479.5;  // certainly below any floor
  auto writes = e.WritesOf([&] { SnowPhase(e.s); });
  EXPECT_EQ(e.Pixel(333, 476), 15);  // settled snow
  // The colour alone would not show an erase followed by a redraw, so the log is searched too.
  for (const PixelWrite& w : writes) {
    EXPECT_FALSE(w.x == 333 && w.y == 476);
  }
  const Flake& flake = e.s.flakes[1];
  ASSERT_EQ(flake.y, 1.0);
  e.s.loopIndex = 1;
  writes = e.WritesOf([&] { SnowStep(e.s, 15); });
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], (PixelWrite{Sum16(Round(flake.x)), 1, 0}));
}

TEST(Snow, FlakesAreNeitherClampedNorWrapped) {
  for (auto [x, column] : {std::pair{-0.4, 0}, {-0.6, -1}, {639.4, 639}, {639.6, 640}}) {
    Engine e;
    // Phase 10 becomes 11, well before the turn at 26, so x stays as given and only its rounding
    // decides the column.
    OnlyFlake(e, 10, x, 50, 0.5);
    auto writes = e.WritesOf([&] { SnowStep(e.s, 15); });
    EXPECT_EQ(writes[1].x, column);
    EXPECT_EQ(e.Pixel(0, 51), column == 0 ? 15 : 0);
    EXPECT_EQ(e.Pixel(639, 51), column == 639 ? 15 : 0);
  }
}
