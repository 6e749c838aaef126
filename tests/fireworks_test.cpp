/*
 * Plays fireworks frames on a test engine and compares the pixel writes they make, in order, with
 * glyphs built at known places. The rocket tests go through FireworksPhase, which for a climbing
 * rocket erases the old head and then draws the new one, and later hands the rocket over to its
 * burst. The burst tests call BurstStep directly, passing the clock and the done flag back in from
 * call to call. Colour 0 marks an erase throughout.
 */
#include <gtest/gtest.h>

#include "effects/burst.h"
#include "effects/rocket.h"
#include "support/engine_fixture.h"

namespace {

// Every rocket the same, launched straight up from column 320 at speed 20.
void LaunchAllUpright(Engine& e) {
  // Rockets are numbered from 1, so the loop includes kRocketCount itself.
  for (int i = 1; i <= kRocketCount; ++i) {
    Particle& r = e.s.rockets[i];
    LaunchParticle(e.s, 90, 20, r);
    r.launchX = 320;
    r.color = 14;
    r.secondRing = false;
  }
}

// The centre rows of the heads drawn (not erased) in a list of writes.
std::vector<int> HeadRows(const std::vector<PixelWrite>& writes) {
  // A head is 8 writes with its centre at index 4. Each block is checked by rebuilding the glyph
  // around that centre and comparing the first pixel. This holds only while the list is made of
  // whole heads: a spark is 5 writes and would shift every block after it.
  std::vector<int> rows;
  for (size_t i = 0; i + 8 <= writes.size(); i += 8) {
    if (writes[i].colour != 0 && writes[i] == HeadGlyph(writes[i + 4].x, writes[i + 4].y,
                                                         writes[i].colour)[0]) {
      rows.push_back(writes[i + 4].y);
    }
  }
  return rows;
}

}  // namespace

TEST(Fireworks, FirstFrameErasesTheZeroRecordThenLaunchesAndDraws) {
  Engine e(5);
  e.s.snowOn = e.s.fountainsOn = e.s.swirlOn = false;
  auto writes = e.WritesOf([&] { FireworksPhase(e.s); });
  // Each rocket makes 16 writes, 8 to erase and 8 to draw.
  ASSERT_EQ(writes.size(), 16u * kRocketCount);
  for (int i = 1; i <= kRocketCount; ++i) {
    const Particle& r = e.s.rockets[i];
    // The record is still all zero when the erase runs, so it blanks a head at column 0 on the
    // launch row, 470.
    std::vector<PixelWrite> expected = HeadGlyph(0, 470, 0);
    auto drawn = HeadGlyph(r.launchX, 470, static_cast<uint8_t>(r.color));
    expected.insert(expected.end(), drawn.begin(), drawn.end());
    std::vector<PixelWrite> actual(writes.begin() + 16 * (i - 1), writes.begin() + 16 * i);
    EXPECT_EQ(actual, expected) << "rocket " << i;
    EXPECT_NEAR(r.t, 0.03, 1e-12);
    EXPECT_FALSE(r.done);
  }
}

TEST(Fireworks, AnUprightRocketClimbsBurstsAndIsRelaunched) {
  Engine e;
  e.s.snowOn = e.s.fountainsOn = e.s.swirlOn = false;
  LaunchAllUpright(e);
  std::vector<int> rows;
  // Frames 0 to 77 are the whole flight: from row 470 up to row 266, then down again to 269 before
  // the burst.
  for (int frame = 0; frame <= 77; ++frame) {
    auto writes = e.WritesOf([&] { FireworksPhase(e.s); });
    auto drawn = HeadRows(writes);
    ASSERT_EQ(drawn.size(), size_t{kRocketCount}) << frame;
    rows.push_back(drawn[0]);
    ASSERT_FALSE(e.s.rockets[1].bursting) << frame;
  }
  EXPECT_EQ(rows.front(), 470);
  EXPECT_EQ(*std::min_element(rows.begin(), rows.end()), 266);
  EXPECT_EQ(rows.back(), 269);

  FireworksPhase(e.s);  // frame 78: the erase call starts the burst
  const Particle& r = e.s.rockets[1];
  EXPECT_TRUE(r.bursting);
  EXPECT_EQ(r.x, 320);
  EXPECT_EQ(r.y, 270);
  EXPECT_NEAR(r.t, 0.1, 1e-12);  // burst drawing call 0 ran in the same frame
  // Stays 0 if no relaunch comes by frame 120, which then fails the check for 109.
  int relaunchFrame = 0;
  for (int frame = 79; frame <= 120 && relaunchFrame == 0; ++frame) {
    FireworksPhase(e.s);
    if (!e.s.rockets[1].bursting) {
      relaunchFrame = frame;
    }
    // The burst's call 0 ran in frame 78, so call 30 falls in frame 108, and the launch follows
    // one frame later.
    if (frame == 108) {
      EXPECT_TRUE(e.s.rockets[1].done);  // call 30 set it
    }
  }
  EXPECT_EQ(relaunchFrame, 109);
}

TEST(Fireworks, TogglingTwiceAdvancesNoClock) {
  Engine e(9);
  for (int frame = 0; frame < 40; ++frame) {
    RunFramePhases(e.s);
  }
  // One entry more than there are rockets, as entry 0 is not used.
  double clocks[kRocketCount + 1];
  for (int i = 1; i <= kRocketCount; ++i) {
    clocks[i] = e.s.rockets[i].t;
  }
  HandleKey(e.s, 'f');
  EXPECT_FALSE(e.s.fireworksOn);
  HandleKey(e.s, 'f');
  EXPECT_TRUE(e.s.fireworksOn);
  for (int i = 1; i <= kRocketCount; ++i) {
    const Particle& r = e.s.rockets[i];
    // An erase call stores (t - 0.03) + 0.03, or starts a burst at clock 0.
    if (!r.bursting || r.t != 0) {
      // Compared with a tolerance, because taking 0.03 off and adding it again may not give back
      // the very same double.
      EXPECT_NEAR(r.t, clocks[i], 1e-12) << i;
    }
  }
}

TEST(Burst, AtClockZeroAllSparksFallOnTheCentre) {
  Engine e;
  bool done = false;
  double t = 0;
  auto writes = e.WritesOf([&] { BurstStep(e.s, 100, 200, 9, 0.0, true, done, t); });
  std::vector<PixelWrite> expected;
  // The second ring is asked for, yet at clock 0 only the 20 sparks of the first ring are drawn,
  // all on one spot.
  for (int k = 0; k < 20; ++k) {
    auto spark = SparkGlyph(100, 200, 9);
    expected.insert(expected.end(), spark.begin(), spark.end());
  }
  EXPECT_EQ(writes, expected);
  EXPECT_NEAR(t, 0.1, 1e-15);
  // The next erase call works at 0.1 - 0.1 and blanks that same glyph.
  writes = e.WritesOf([&] { BurstStep(e.s, 100, 200, 0, t, true, done, t); });
  // 20 sparks of 5 pixels each; the third write of a spark is its centre.
  ASSERT_EQ(writes.size(), 100u);
  EXPECT_EQ(writes[2], (PixelWrite{100, 200, 0}));
  EXPECT_EQ(e.Pixel(100, 200), 0);
  EXPECT_NEAR(t, 0.1, 1e-15);  // an erase call leaves the clock alone
}

TEST(Burst, RingsFollowTheirClockAndEndAfterThirtyOneCalls) {
  Engine e;
  struct Call {
    int firstRing;
    int secondRing;
  };
  std::vector<Call> calls;
  std::vector<PixelWrite> call19;
  bool done = false;
  double t = 0;
  for (int n = 0; n <= 30; ++n) {
    ASSERT_FALSE(done) << n;
    auto writes = e.WritesOf([&] { BurstStep(e.s, 300, 100, 4, t, true, done, t); });
    // Each spark index draws its first-ring spark, then its second-ring one.
    int sparks = static_cast<int>(writes.size()) / 5;
    // Calls 0 to 10 draw the first ring alone, 11 to 19 both rings (40 sparks), and 20 to 30 the
    // second ring alone.
    bool second = n >= 11;
    bool first = n <= 19;
    EXPECT_EQ(sparks, 20 * (first + second)) << n;
    if (n == 19) {
      call19 = writes;
    }
  }
  EXPECT_TRUE(done);
  // Call 19 (clock 1.9): spark 20 of the first ring is 57 right, 18 down.
  auto spark20 = SparkGlyph(300 + 57, 100 + 18, 4);
  // The last ten writes are spark 20 of the first ring and then of the second; the first five of
  // them are wanted.
  std::vector<PixelWrite> last(call19.end() - 10, call19.end() - 5);
  EXPECT_EQ(last, spark20);
}

TEST(Burst, AnEraseAtClockZeroBlanksNearTheCentreOnly) {
  Engine e;
  bool done = false;
  double t = 0;
  // An erase works one step of 0.1 back, here at clock -0.1, so the sparks lie slightly off the
  // centre. The bound of 4 pixels takes in their arms too.
  auto writes = e.WritesOf([&] { BurstStep(e.s, 300, 100, 0, 0.0, false, done, t); });
  ASSERT_EQ(writes.size(), 100u);
  for (const PixelWrite& w : writes) {
    EXPECT_LE(std::abs(w.x - 300), 4);
    EXPECT_LE(std::abs(w.y - 100), 4);
    EXPECT_EQ(w.colour, 0);
  }
  EXPECT_FALSE(done);
  EXPECT_EQ(t, 0.0);
}
