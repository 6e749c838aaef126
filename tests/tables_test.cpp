/*
 * Checks the sine, cosine and spark direction tables, and LaunchParticle, which turns an angle and
 * a speed into a velocity with their help. Engine supplies a state with the tables already built,
 * while the tests of the building itself call BuildTrigTables on a bare State. The last test
 * replays the random generator beside the launcher to pin down the order of its draws.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/engine_fixture.h"
#include "model/tables.h"

TEST(Tables, HoldTheCosineAndSineOfWholeDegrees) {
  Engine e;
  State& s = e.s;
  EXPECT_DOUBLE_EQ(s.CosTable[360], 1.0);
  EXPECT_DOUBLE_EQ(s.CosTable[720], 1.0);
  EXPECT_DOUBLE_EQ(s.SinTable[90], 1.0);
  EXPECT_DOUBLE_EQ(s.SinTable[450], 1.0);
  EXPECT_DOUBLE_EQ(s.CosTable[180], -1.0);
  // The tables cover two turns, so angles up to 720 can be looked up without reducing them first.
  for (int k = 1; k <= 360; ++k) {
    ASSERT_NEAR(s.CosTable[k + 360], s.CosTable[k], 1e-10) << k;
    ASSERT_NEAR(s.SinTable[k + 360], s.SinTable[k], 1e-10) << k;
    ASSERT_NEAR(s.SinTable[k], std::sin(k * M_PI / 180), 1e-9) << k;
  }
  // Computed, not set by hand: cos 90 is a tiny number, not 0.
  EXPECT_NE(s.CosTable[90], 0.0);
  EXPECT_NEAR(s.CosTable[90], 0.0, 1e-9);
}

TEST(Tables, SparkDirectionsAreThirtyLongEighteenDegreesApart) {
  Engine e;
  State& s = e.s;
  // The entries checked fit index x 18 degrees: 5 is 90, 10 is 180 and 20 is the full turn.
  EXPECT_DOUBLE_EQ(s.BurstX[20], 30.0);
  EXPECT_NEAR(s.BurstY[20], 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(s.BurstY[5], 30.0);
  EXPECT_NEAR(s.BurstX[5], 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(s.BurstX[10], -30.0);
  for (int k = 1; k <= 20; ++k) {
    EXPECT_NEAR(std::hypot(s.BurstX[k], s.BurstY[k]), 30.0, 1e-9);
  }
}

TEST(Tables, BuildingLeavesTheLoopIndexAtItsBound) {
  auto s = std::make_unique<State>();
  BuildTrigTables(*s);
  // The index stays at the last entry, 720, not one past it as a C++ for loop would leave it.
  EXPECT_EQ(s->loopIndex, 720);
  EXPECT_EQ(s->platform.heap.blockCount, 2);
}

TEST(TablesDeathTest, AHeapThatCannotSupplyATableEndsWithRuntimeError203) {
  auto s = std::make_unique<State>();
  s->platform.heap.bytesAvailable = 900 * sizeof(double) + 10;  // room for one table only
  // EXPECT_EXIT runs the building in a child process, so the exit with 203 does not end the test
  // program.
  EXPECT_EXIT(BuildTrigTables(*s), testing::ExitedWithCode(203), "");
}

struct LaunchCase {
  int16_t angle;
  int16_t speed;
  int vxSign;  // -1, 0 (tiny), +1
  int vySign;
};

TEST(LaunchParticle, GivesTheVelocityOfTheAngleAndSpeed) {
  Engine e;
  const LaunchCase cases[] = {{90, 20, 0, 1},  {91, 20, -1, 1}, {104, 15, -1, 1}, {75, 29, 1, 1},
                              {181, 5, -1, -1}, {359, 5, 1, -1}, {541, 5, -1, -1}, {719, 5, 1, -1},
                              {45, 0, 0, 0}};
  for (const LaunchCase& c : cases) {
    Particle p{};
    // Old values in the fields show which ones a launch resets and which it leaves alone.
    p.x = 123;
    p.y = -45;
    p.t = 9;
    p.done = p.bursting = true;
    LaunchParticle(e.s, c.angle, c.speed, p);
    // Counts a tiny value as 0, since the table's cosine of 90 is not exactly 0.
    auto sign = [](double v) { return std::fabs(v) < 1e-9 ? 0 : (v > 0 ? 1 : -1); };
    EXPECT_EQ(sign(p.vx), c.vxSign) << c.angle;
    EXPECT_EQ(sign(p.vy), c.vySign) << c.angle;
    EXPECT_DOUBLE_EQ(p.vy, c.speed * e.s.SinTable[c.angle]);
    // A downward launch gets a negative apexTime: at 181 degrees and speed 5, vy is about -0.087.
    EXPECT_DOUBLE_EQ(p.apexTime, p.vy / 9.81);
    EXPECT_EQ(p.x, 123);  // the launcher never touches x and y
    EXPECT_EQ(p.y, -45);
    EXPECT_EQ(p.t, 0.0);
    EXPECT_FALSE(p.done);
    EXPECT_FALSE(p.bursting);
    // Random(280) gives 0 to 279, so adding 180 makes 180 to 459.
    EXPECT_GE(p.launchX, 180);
    EXPECT_LE(p.launchX, 459);
    EXPECT_GE(p.color, 1);
    EXPECT_LE(p.color, 15);
  }
}

TEST(LaunchParticle, DrawsSecondRingThenColumnThenColour) {
  Engine e;
  for (auto [draw, second] : {std::pair{50u, false}, {51u, true}, {0u, false}, {99u, true}}) {
    // The seed is chosen so that the first draw below 100 is `draw`; 51 is the lowest that sets
    // secondRing.
    PrimeRandom(e.s, StateGiving(draw, 100));
    Particle p{};
    LaunchParticle(e.s, 90, 20, p);
    EXPECT_EQ(p.secondRing, second) << draw;
  }
  // The column comes from the second draw and the colour from the third.
  RandomGenerator replay{};
  PrimeRandom(e.s, 0x80000000u);
  // The copy is taken before the launch, so both generators start from the same seed.
  replay.seed = e.s.platform.random.seed;
  Particle p{};
  LaunchParticle(e.s, 90, 20, p);
  Random(replay, 100);
  EXPECT_EQ(p.launchX, Random(replay, 280) + 180);
  EXPECT_EQ(p.color, Random(replay, 15) + 1);
  EXPECT_EQ(e.s.platform.random.seed, replay.seed);  // exactly three draws
}
