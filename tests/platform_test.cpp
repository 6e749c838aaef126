#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <memory>
#include <vector>

#include "driver/program.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/rounding.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/ticks.h"

TEST(Round, HalvesGoAwayFromZeroAndAllElseToNearest) {
  const double cases[] = {0.0,  0.5,  -0.5, 1.5, -1.5, 2.5,  -2.5, 0.49999999999999994,
                          -0.49999999999999994, 2.4999999999999996, 469.5, -19.2, 1e9 + 0.5,
                          std::nextafter(0.5, 1.0), 57.000000000000007, -104.5};
  for (double x : cases) {
    EXPECT_EQ(Round(x), static_cast<int32_t>(std::round(x))) << x;
  }
  EXPECT_EQ(Round(2.5), 3);
  EXPECT_EQ(Round(-2.5), -3);
}

TEST(Round, AgreesWithTheLibraryAroundEveryHalf) {
  // The halves and their neighbours, where a rounding shortcut goes wrong.
  for (int n = -2000; n <= 2000; ++n) {
    double half = n + 0.5;
    for (double x : {half, std::nextafter(half, 1e9), std::nextafter(half, -1e9), double(n),
                     std::nextafter(double(n), 1e9), std::nextafter(double(n), -1e9)}) {
      ASSERT_EQ(Round(x), static_cast<int32_t>(std::round(x))) << x;
    }
  }
  RandomGenerator generator{7};
  for (int i = 0; i < 100000; ++i) {
    double x = (Random(generator, 4000000) - 2000000) / 997.0;
    ASSERT_EQ(Round(x), static_cast<int32_t>(std::round(x))) << x;
  }
}

TEST(Random, FollowsTheLinearCongruentialSequence) {
  RandomGenerator generator{0};
  EXPECT_EQ(Random(generator, 640), 0);  // state 1: 640 / 2^32 rounds down to 0
  EXPECT_EQ(generator.seed, 1u);
  // state 1 * 134775813 + 1 = 134775814; 134775814 * 640 / 2^32 = 20.08...
  EXPECT_EQ(Random(generator, 640), 20);
  generator.seed = 0xFFFFFFFFu;  // -134775813 + 1 wraps to 4160191484
  EXPECT_EQ(Random(generator, 1000), 968);  // 4160191484 * 1000 / 2^32 = 968.6...
}

TEST(Random, StaysBelowItsBound) {
  RandomGenerator generator{12345};
  for (uint32_t n : {1u, 2u, 9u, 148u, 280u, 640u}) {
    for (int i = 0; i < 2000; ++i) {
      int32_t value = Random(generator, n);
      ASSERT_GE(value, 0);
      ASSERT_LT(value, static_cast<int32_t>(n));
    }
  }
}

TEST(KeyBuffer, KeepsOrderAndDropsWhatDoesNotFit) {
  KeyBuffer keys;
  for (size_t i = 0; i < KeyBuffer::kCapacity; ++i) {
    EXPECT_TRUE(PushKeyCode(keys, static_cast<uint8_t>('a' + i % 26)));
  }
  EXPECT_FALSE(PushKeyCode(keys, 'z'));
  for (size_t i = 0; i < KeyBuffer::kCapacity; ++i) {
    ASSERT_TRUE(KeyWaiting(keys));
    EXPECT_EQ(ReadKeyCode(keys), 'a' + i % 26);
  }
  EXPECT_FALSE(KeyWaiting(keys));
}

TEST(KeyBuffer, ExtendedKeyIsZeroThenItsCodeOrNothing) {
  KeyBuffer keys;
  for (size_t i = 0; i + 1 < KeyBuffer::kCapacity; ++i) {
    PushKeyCode(keys, 'x');
  }
  EXPECT_FALSE(PushExtendedKey(keys, 72));  // one place left: not half a key
  EXPECT_EQ(KeyRoom(keys), 1u);
  ReadKeyCode(keys);
  EXPECT_TRUE(PushExtendedKey(keys, 72));
  while (keys.count > 2) {
    ReadKeyCode(keys);
  }
  EXPECT_EQ(ReadKeyCode(keys), 0);
  EXPECT_TRUE(KeyWaiting(keys));  // the second code still waits
  EXPECT_EQ(ReadKeyCode(keys), 72);
}

namespace {
uint64_t fakeNow = 0;
uint64_t FakeClock() { return fakeNow; }
}  // namespace

TEST(TickCounter, CountsEighteenPointTwoTicksASecond) {
  TickCounter ticks;
  ticks.nowNanoseconds = FakeClock;
  fakeNow = 5'000'000'000;
  StartTickCounter(ticks);
  const std::pair<uint64_t, uint32_t> cases[] = {
      {0, 0}, {54'000'000, 0}, {55'000'000, 1}, {1'000'000'000, 18}, {10'000'000'000, 182},
      {3600'000'000'000, 65520}};
  for (auto [elapsed, expected] : cases) {
    fakeNow = 5'000'000'000 + elapsed;
    EXPECT_EQ(ReadTickCount(ticks), expected) << elapsed;
  }
}

TEST(Screen, ClipsAndKeepsTheLowFourBits) {
  auto screen = std::make_unique<Screen>();
  screen->open = true;
  PutPixel(*screen, 0, 0, 15);
  PutPixel(*screen, 639, 479, 16 + 9);  // only the low 4 bits reach the planes
  PutPixel(*screen, 5, 5, 16);          // 16 shows as black
  for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-32768, 100}, {759, 471}}) {
    PutPixel(*screen, static_cast<int16_t>(x), static_cast<int16_t>(y), 15);
  }
  // Coordinates are 16-bit: a sum beyond 16 bits wraps back onto the screen.
  PutPixel(*screen, 65536 + 7, 9, 14);
  PutPixel(*screen, 3, -65536 + 11, 13);
  EXPECT_EQ(screen->pixels[9][7], 14);
  EXPECT_EQ(screen->pixels[11][3], 13);
  EXPECT_EQ(screen->pixels[0][0], 15);
  EXPECT_EQ(screen->pixels[479][639], 9);
  EXPECT_EQ(screen->pixels[5][5], 0);
  int lit = 0;
  for (auto& row : screen->pixels) {
    for (uint8_t pixel : row) {
      lit += pixel != 0;
    }
  }
  EXPECT_EQ(lit, 4);  // nothing else off the screen landed on it
}

TEST(ScreenDeathTest, DrawingBeforeTheDisplayOpensEndsWithStatusOne) {
  auto screen = std::make_unique<Screen>();
  EXPECT_EXIT(PutPixel(*screen, 1, 1, 15), testing::ExitedWithCode(1), "");
}

// A device that hands over one typed key a frame.
class TypingDevice final : public DisplayDevice {
 public:
  void Update(const Screen&, KeyBuffer& keys, DeviceEvents&) override { PushKeyCode(keys, 'f'); }
};

// In screensaver mode a typed key ends the run as closing the window does
// and is never read as a command; scripted keys still are.
TEST(ScreensaverMode, ATypedKeyEndsTheRunUnread) {
  for (bool screensaver : {false, true}) {
    auto s = std::make_unique<State>();
    s->run.displaySettings.screensaver = screensaver;
    s->device = std::make_unique<TypingDevice>();
    s->run.script = {{1, 's'}};
    s->frameCount = 1;
    ServeFrame(*s);
    std::vector<uint8_t> read;
    while (KeyWaiting(s->platform.keys)) {
      read.push_back(ReadKey(*s));
    }
    std::vector<uint8_t> expected = {'s', 'f'};
    if (screensaver) {
      expected.pop_back();
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(EndFrame(*s, false),
              screensaver ? StopReason::WindowClosed : StopReason::None);
  }
}

// Once the run has ended, a stop signal that comes while the program
// exits (a leak check or a slow disk can make that long) kills it by its
// default action, so that a shell's loop stops; one the parent set to be
// ignored stays ignored. Each case in a child of its own (the handlers are
// the process's).
TEST(StopSignalsDeathTest, AfterTheRunASignalKillsByItsDefaultAction) {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    EXPECT_EXIT(
        {
          InstallStopSignalHandlers();
          RestoreStopSignals();
          raise(number);
          _exit(0);
        },
        testing::KilledBySignal(number), "");
  }
  EXPECT_EXIT(
      {
        signal(SIGINT, SIG_IGN);
        InstallStopSignalHandlers();
        RestoreStopSignals();
        raise(SIGINT);
        _exit(7);
      },
      testing::ExitedWithCode(7), "");
  // While the run lasts, the signal is only noted.
  EXPECT_EXIT(
      {
        InstallStopSignalHandlers();
        raise(SIGTERM);
        _exit(PendingStopSignal() == SIGTERM ? 8 : 9);
      },
      testing::ExitedWithCode(8), "");
}
