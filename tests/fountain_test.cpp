/*
 * Flies fountain drops on a test engine and checks their path, their colours and the writes they
 * make. FountainStep is given no drop: it works on the one that loopIndex names, so LaunchDrop
 * sets the index before Fly or a test steps it. A step erases three copies of the drop and then,
 * unless it has landed, draws three, which makes the fourth write the centre copy's new place.
 */
#include <gtest/gtest.h>

#include "effects/fountain.h"
#include "support/engine_fixture.h"

namespace {

// The reference points into the engine's state, so the engine must outlive it.
Particle& LaunchDrop(Engine& e, int16_t angle, int16_t speed, int16_t color = 5) {
  e.s.loopIndex = 1;
  Particle& drop = e.s.fountainDrops[1];
  LaunchParticle(e.s, angle, speed, drop);
  drop.color = color;
  return drop;
}

// The extremes start where the first drawn step replaces them; the offset is counted from the
// centre emitter at column 320 and stays 0 for a drop that never goes left of it.
struct Flight {
  int drawnSteps = 0;
  int landedOnStep = 0;
  int topRow = 1000;
  int lowestRow = 0;
  int leftmostOffset = 0;
};

Flight Fly(Engine& e, Particle& drop) {
  Flight flight;
  // The limit ends the loop for a drop that never lands; landedOnStep is then still 0.
  for (int step = 1; step <= 500; ++step) {
    auto writes = e.WritesOf([&] { FountainStep(e.s, DrawFlag::Draw); });
    if (drop.done) {
      flight.landedOnStep = step;
      EXPECT_EQ(writes.size(), 3u);  // erased, not drawn again
      return flight;
    }
    ++flight.drawnSteps;
    const PixelWrite& centre = writes[3];
    flight.topRow = std::min<int>(flight.topRow, centre.y);
    flight.lowestRow = std::max<int>(flight.lowestRow, centre.y);
    flight.leftmostOffset = std::min(flight.leftmostOffset, centre.x - 320);
  }
  return flight;
}

}  // namespace

TEST(Fountains, DropsFlyTheirArcAndLand) {
  struct Case {
    int16_t angle;
    int16_t speed;
    int drawn;
    int topRow;
    int leftmost;
  };
  // A zero for drawn or leftmost means that the case does not check it. The drop at 90 degrees is
  // drawn 122 times and lands on step 123, while the one at 135 is judged only by its reach to the
  // left.
  for (Case c : {Case{90, 12, 122, 397, 0}, Case{16, 3, 8, 470, 0}, Case{135, 12, 0, 0, -146}}) {
    Engine e;
    Particle& drop = LaunchDrop(e, c.angle, c.speed);
    Flight flight = Fly(e, drop);
    if (c.drawn != 0) {
      EXPECT_EQ(flight.drawnSteps, c.drawn) << c.angle;
      EXPECT_EQ(flight.landedOnStep, c.drawn + 1) << c.angle;
      EXPECT_EQ(flight.topRow, c.topRow) << c.angle;
    }
    EXPECT_LE(flight.lowestRow, 470);
    if (c.leftmost != 0) {
      EXPECT_EQ(flight.leftmostOffset, c.leftmost);
    }
  }
}

TEST(Fountains, ThreeCopiesCentreFirstInTheirColours) {
  // In each pair the two colours add up to 17, as 7 and 10 do.
  for (auto [color, centreColour] : {std::pair{1, 16}, {15, 2}, {7, 10}}) {
    Engine e;
    LaunchDrop(e, 60, 10, static_cast<int16_t>(color));
    auto writes = e.WritesOf([&] { FountainStep(e.s, DrawFlag::Draw); });
    ASSERT_EQ(writes.size(), 6u);
    // The first step erases the emitter points it never drew on.
    std::vector<PixelWrite> erased{{320, 470, 0}, {106, 470, 0}, {533, 470, 0}};
    EXPECT_EQ(std::vector<PixelWrite>(writes.begin(), writes.begin() + 3), erased);
    EXPECT_EQ(writes[3].colour, centreColour);
    EXPECT_EQ(writes[4].colour, color);
    EXPECT_EQ(writes[5].colour, color);
    // The outer emitters at columns 106 and 533 are 214 left and 213 right of 320, so the two
    // distances differ by one.
    EXPECT_EQ(writes[4].x, writes[3].x - 214);
    EXPECT_EQ(writes[5].x, writes[3].x + 213);
    EXPECT_EQ(writes[3].y, writes[4].y);
    // The screen keeps the low four bits only: colour 16 reads back as 0.
    EXPECT_EQ(e.Pixel(writes[3].x, writes[3].y), centreColour & 15);
  }
}

TEST(Fountains, FirstFrameLaunchesEveryDropAndDrawsNothing) {
  Engine e(3);
  auto writes = e.WritesOf([&] { FountainPhase(e.s); });
  EXPECT_TRUE(writes.empty());
  for (int i = 1; i <= kFountainDropCount; ++i) {
    const Particle& d = e.s.fountainDrops[i];
    EXPECT_FALSE(d.done);
    EXPECT_GT(d.vy, 0);
  }
  // From the second frame on each drop is erased and drawn, three copies each time.
  writes = e.WritesOf([&] { FountainPhase(e.s); });
  EXPECT_EQ(writes.size(), 6u * kFountainDropCount);
}

TEST(Fountains, TogglingTwiceErasesTwiceAndMovesNoClock) {
  Engine e(3);
  for (int frame = 0; frame < 20; ++frame) {
    RunFramePhases(e.s);
  }
  double clock = e.s.fountainDrops[7].t;
  auto writes = e.WritesOf([&] {
    HandleKey(e.s, 'u');
    HandleKey(e.s, 'u');
  });
  EXPECT_TRUE(e.s.fountainsOn);
  // Both key presses erase all three copies of each drop, and switching on again draws nothing
  // until the next frame.
  EXPECT_EQ(writes.size(), 2u * 3 * kFountainDropCount);
  for (const PixelWrite& w : writes) {
    EXPECT_EQ(w.colour, 0);
  }
  // Compared exactly, since the clock must not be touched at all.
  EXPECT_EQ(e.s.fountainDrops[7].t, clock);
}
