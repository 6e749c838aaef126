/*
 * Drives the swirl effect through a test engine and checks the pixels it writes and the state it
 * leaves. Tests either run whole frames with RunFramePhases or call SwirlPhase and SwirlStep
 * directly on prepared drops, while WritesOf records the pixel writes made inside its lambda. The
 * drops are indexed from 1 and share swirlAngle, which moves on as they are launched.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/swirl.h"
#include "support/engine_fixture.h"

TEST(Swirl, FirstFrameStepsTheZeroDropsWhichExpireUndrawn) {
  Engine e;
  e.s.snowOn = e.s.fireworksOn = e.s.fountainsOn = false;
  EmitterUpdate(e.s);
  EXPECT_NEAR(e.s.orbitAngle, 1.4, 1e-12);
  EXPECT_EQ(e.s.emitterX, 2);
  EXPECT_EQ(e.s.emitterY, 100);
  auto writes = e.WritesOf([&] { SwirlPhase(e.s); });
  // Four writes a drop are the erasing of its four mirrored points; a step that also drew would
  // add four more.
  ASSERT_EQ(writes.size(), 4u * kSwirlDropCount);
  std::vector<PixelWrite> first(writes.begin(), writes.begin() + 4);
  std::vector<PixelWrite> expected{{320, 260, 0}, {320, 220, 0}, {320, 220, 0}, {320, 260, 0}};
  EXPECT_EQ(first, expected);
  for (int i = 1; i <= kSwirlDropCount; ++i) {
    EXPECT_TRUE(e.s.swirlDrops[i].done);
  }
}

TEST(Swirl, SecondFrameLaunchesAllFromTheEmitterWithTurningAngles) {
  Engine e;
  e.s.snowOn = e.s.fireworksOn = e.s.fountainsOn = false;
  // This whole frame expires the zero drops, so the SwirlPhase below finds them done and launches
  // them. Launching draws nothing, hence the empty list of writes.
  RunFramePhases(e.s);
  EmitterUpdate(e.s);
  EXPECT_EQ(e.s.emitterX, 3);
  // Replay every launch's angle: speeds and fields come from the draws.
  auto writes = e.WritesOf([&] { SwirlPhase(e.s); });
  EXPECT_TRUE(writes.empty());
  // Finds a launch angle by trying whole degrees against the tables; 0 means no match. The speed
  // is rounded because hypot may miss the whole number by a hair. The tables repeat after 360, so
  // the first match may lie a turn below the angle used, which % 360 evens out.
  auto angleOf = [&](int i) {
    const Particle& d = e.s.swirlDrops[i];
    double speed = std::hypot(d.vx, d.vy);
    for (int angle = 1; angle <= 720; ++angle) {
      if (std::fabs(d.vx - Round(speed) * e.s.CosTable[angle]) < 1e-9 &&
          std::fabs(d.vy - Round(speed) * e.s.SinTable[angle]) < 1e-9) {
        return angle;
      }
    }
    return 0;
  };
  EXPECT_EQ(angleOf(1) % 360, 240);
  EXPECT_EQ(angleOf(2) % 360, 240);
  EXPECT_EQ(angleOf(3) % 360, 241);
  // From drop 161 to 240 the angle grows 16 degrees over 79 launches, about 0.2 each; in whole
  // degrees, neighbours such as drops 1 and 2 can share one.
  EXPECT_EQ(angleOf(161), 32);
  EXPECT_EQ(angleOf(240), 48);
  EXPECT_NEAR(e.s.swirlAngle, 408.0, 1e-9);
  for (int i = 1; i <= kSwirlDropCount; ++i) {
    const Particle& d = e.s.swirlDrops[i];
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, 100);
    EXPECT_GE(d.apexTime, 0.01);
    EXPECT_LE(d.apexTime, 0.25 + 1e-12);
  }
}

TEST(Swirl, AngleWrapsFrom720To361) {
  Engine e;
  e.s.swirlAngle = 720.0;
  e.s.swirlDrops[161].done = true;
  e.s.loopIndex = 161;
  // Only drop 161 is due: the others are flying with long lives.
  for (int i = 1; i <= kSwirlDropCount; ++i) {
    if (i != 161) {
      e.s.swirlDrops[i].apexTime = 100;
    }
  }
  SwirlPhase(e.s);
  // Wrapping to 361 rather than 1 keeps the index in range for drop 161, which launches at
  // swirlAngle less 360.
  EXPECT_EQ(e.s.swirlAngle, 361.0);
  const Particle& d = e.s.swirlDrops[161];
  double speed = std::hypot(d.vx, d.vy);
  EXPECT_NEAR(d.vx, speed * e.s.CosTable[1], 1e-9);  // 361 - 360
  EXPECT_NEAR(d.vy, speed * e.s.SinTable[1], 1e-9);
}

TEST(Swirl, FourSymmetricPointsInTheirColours) {
  Engine e;
  // SwirlStep takes no index: loopIndex has to name the prepared drop.
  e.s.loopIndex = 200;
  Particle& d = e.s.swirlDrops[200];
  LaunchParticle(e.s, 90, 10, d);
  d.apexTime = 0.25;
  d.x = 0;
  d.y = 100;
  d.color = 1;
  auto writes = e.WritesOf([&] { SwirlStep(e.s, DrawFlag::Draw); });
  ASSERT_EQ(writes.size(), 8u);
  std::vector<PixelWrite> erased{{420, 260, 0}, {220, 220, 0}, {320, 320, 0}, {320, 160, 0}};
  EXPECT_EQ(std::vector<PixelWrite>(writes.begin(), writes.begin() + 4), erased);
  // Straight up: every copy moves up by the same height, none sideways.
  int h = Round(((10.0 * 0.02) - ((4.9 * 0.02) * 0.02)) * 10);
  // h is (0.2 - 0.00196) x 10 = 1.98, rounded to 2, so the first point goes from row 260 to 258.
  std::vector<PixelWrite> drawn{{420, Sum16(260 - h), 16},
                                {220, Sum16(220 - h), 1},
                                {320, Sum16(320 - h), 16},
                                {320, Sum16(160 - h), 1}};
  EXPECT_EQ(std::vector<PixelWrite>(writes.begin() + 4, writes.end()), drawn);
  EXPECT_EQ(e.Pixel(420, 260 - h), 0);  // 16 shows as black
  EXPECT_EQ(e.Pixel(220, 220 - h), 1);
}

TEST(Swirl, LifetimeCountsDrawnSteps) {
  for (auto [draw, maxSteps] : {std::pair{0, 0}, {1, 2}, {12, 13}, {24, 25}}) {
    Engine e;
    e.s.loopIndex = 5;
    Particle& d = e.s.swirlDrops[5];
    LaunchParticle(e.s, 45, 7, d);
    // At 0.02 a step, twice apexTime is reached after draw + 1 steps: for 12, 2 x 0.13 / 0.02 =
    // 13. Rounding errors in the sum may decide whether the last one is drawn, so the count has a
    // range.
    d.apexTime = draw / 100.0 + 0.01;
    int drawn = 0;
    while (true) {
      SwirlStep(e.s, DrawFlag::Draw);
      if (d.done) {
        break;
      }
      ++drawn;
    }
    EXPECT_GE(drawn, draw) << draw;
    EXPECT_LE(drawn, maxSteps) << draw;
  }
}

TEST(Swirl, TogglingTwiceErasesTwiceAndTheEmitterMovesOn) {
  Engine e(11);
  for (int frame = 0; frame < 30; ++frame) {
    RunFramePhases(e.s);
    PollKeyboard(e.s);
  }
  double orbit = e.s.orbitAngle;
  // Both keys are queued at once, but PollKeyboard takes one a frame: the first turns the swirl
  // off, the second on again.
  PushKeyCode(e.s.platform.keys, 'a');
  PushKeyCode(e.s.platform.keys, 'a');
  OneBased<Particle, kSwirlDropCount> afterFirst{};
  for (int frame = 0; frame < 2; ++frame) {
    RunFramePhases(e.s);
    auto writes = e.WritesOf([&] { PollKeyboard(e.s); });
    EXPECT_EQ(writes.size(), 4u * kSwirlDropCount);
    for (const PixelWrite& w : writes) {
      EXPECT_EQ(w.colour, 0);
    }
    if (frame == 0) {
      EXPECT_FALSE(e.s.swirlOn);
      afterFirst = e.s.swirlDrops;
    }
  }
  EXPECT_TRUE(e.s.swirlOn);
  EXPECT_NEAR(e.s.orbitAngle, orbit + 0.8, 1e-9);
  // Off during the second frame: no drop moved.
  for (int i = 1; i <= kSwirlDropCount; ++i) {
    EXPECT_EQ(e.s.swirlDrops[i].t, afterFirst[i].t);
  }
}
