// The window's parts that need no X server: the key mapping, where the
// picture goes, the key ring between the window's thread and the loop,
// and how long the window may take to open.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/window_host/key_ring.h"
#include "platform/window_host/window_link.h"
#include "platform/window_host/monitors.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/window_host/window_picture.h"
#include "platform/window_host/window_picture_changes.h"
#include "platform/window_host/window_thread.h"
#include "support/environment_variable.h"

namespace {

// One row of the table: the key symbol and modifier state handed to KeyFromPress, and what must
// come back. `key` is compared only where `gives` is true, so rows that give nothing leave it
// empty.
struct PressCase {
  SDL_Keycode sym;
  uint16_t mod;
  bool gives;
  PcKey key;
};

TEST(WindowKeys, PressesGiveThePcCodes) {
  const PressCase kCases[] = {
      {SDLK_ESCAPE, KMOD_NONE, true, {27, false}},
      {SDLK_RETURN, KMOD_NONE, true, {13, false}},
      {SDLK_KP_ENTER, KMOD_NONE, true, {13, false}},
      {SDLK_BACKSPACE, KMOD_NONE, true, {8, false}},
      {SDLK_TAB, KMOD_NONE, true, {9, false}},
      {SDLK_TAB, KMOD_LSHIFT, true, {15, true}},
      {SDLK_UP, KMOD_NONE, true, {72, true}},
      {SDLK_DOWN, KMOD_NONE, true, {80, true}},
      {SDLK_LEFT, KMOD_NONE, true, {75, true}},
      {SDLK_RIGHT, KMOD_NONE, true, {77, true}},
      {SDLK_F1, KMOD_NONE, true, {59, true}},
      {SDLK_F10, KMOD_NONE, true, {68, true}},
      {SDLK_F1, KMOD_LSHIFT, true, {84, true}},
      {SDLK_F1, KMOD_LCTRL, true, {94, true}},
      {SDLK_F1, KMOD_LALT, true, {104, true}},
      {SDLK_F12, KMOD_NONE, true, {134, true}},
      {SDLK_HOME, KMOD_NONE, true, {71, true}},
      {SDLK_END, KMOD_NONE, true, {79, true}},
      {SDLK_PAGEUP, KMOD_NONE, true, {73, true}},
      {SDLK_PAGEDOWN, KMOD_NONE, true, {81, true}},
      {SDLK_INSERT, KMOD_NONE, true, {82, true}},
      {SDLK_DELETE, KMOD_NONE, true, {83, true}},
      {SDLK_LEFT, KMOD_LCTRL, true, {115, true}},
      {SDLK_KP_8, KMOD_NONE, true, {72, true}},  // Num Lock off: an arrow
      {SDLK_KP_8, KMOD_NUM, false, {}},           // Num Lock on: the digit, as text
      {SDLK_c, KMOD_LCTRL, true, {3, false}},
      {SDLK_z, KMOD_RCTRL, true, {26, false}},
      {SDLK_c, KMOD_NONE, false, {}},  // a character comes as text instead
      {SDLK_LSHIFT, KMOD_LSHIFT, false, {}},
  };
  for (const PressCase& c : kCases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sym) + std::string(" mod ") + std::to_string(c.mod));
    // Zeroed first, so the scancode stays 0 and the answer has to come from `sym` and `mod` alone.
    SDL_Keysym keysym{};
    keysym.sym = c.sym;
    keysym.mod = c.mod;
    // A value no row expects: a call that returned true without writing the key would fail the
    // comparison below instead of passing on a leftover.
    PcKey key{99, true};
    EXPECT_EQ(KeyFromPress(keysym, key), c.gives);
    if (c.gives) {
      EXPECT_EQ(key, c.key);
    }
  }
}

TEST(WindowKeys, TextGivesItsPrintableAsciiCharacters) {
  PcKey keys[8];
  // Six bytes give three keys, since the two bytes of the é give none. The \xa9 escape ends at the
  // x only because x is no hex digit; a letter from a to f there would be swallowed by the escape.
  ASSERT_EQ(KeysFromText("sS\xc3\xa9x", keys, 8), 3u);  // the é is skipped whole
  EXPECT_EQ(keys[0], (PcKey{'s', false}));
  EXPECT_EQ(keys[1], (PcKey{'S', false}));
  EXPECT_EQ(keys[2], (PcKey{'x', false}));
  // The last argument is the room in the array, and the count returned stops at it: six
  // characters, two keys.
  EXPECT_EQ(KeysFromText("abcdef", keys, 2), 2u);
}

TEST(WindowKeys, AltEnterIsTheFullScreenChord) {
  SDL_Keysym keysym{};
  keysym.sym = SDLK_RETURN;
  EXPECT_FALSE(IsFullScreenChord(keysym));
  keysym.mod = KMOD_RALT;
  EXPECT_TRUE(IsFullScreenChord(keysym));
  // `mod` still holds the right Alt set above, so this tries the keypad's Enter with Alt down.
  keysym.sym = SDLK_KP_ENTER;
  EXPECT_TRUE(IsFullScreenChord(keysym));
}

TEST(WindowPicture, PlacedByTheLargestWholeFactorAndCentred) {
  struct Case {
    int width, height;
    PicturePlace place;
  };
  const Case kCases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1300, 1000, {10, 20, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},
      {2000, 500, {680, 10, 640, 480}},
      {320, 480, {0, 120, 320, 240}},  // too small: shrunk, the shape kept
      {1, 1, {0, 0, 1, 0}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(PlacePicture(c.width, c.height), c.place);
  }
  EXPECT_EQ(OpeningScale(1920, 1080), 2);
  EXPECT_EQ(OpeningScale(1280, 1024), 1);
  EXPECT_EQ(OpeningScale(300, 200), 1);
}

TEST(WindowPicture, FitFillsTheAreaKeepingFourToThree) {
  struct Case {
    int width, height;
    PicturePlace place;
  };
  const Case kCases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1000, 750, {0, 0, 1000, 750}},
      {1300, 1000, {0, 12, 1300, 975}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {333, 777, {0, 264, 333, 249}},
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(PlacePicture(c.width, c.height, WindowScale::Fit), c.place);
    EXPECT_EQ(PlacePicture(c.width, c.height, WindowScale::Integer), PlacePicture(c.width, c.height));
  }
}

// A screen with a few lit pixels scattered over black, as snow is.
void ScatterLitPixels(uint8_t (&indices)[kScreenHeight][kScreenWidth]) {
  // A fixed start makes the same pattern on every run, so a failure can be repeated; the unsigned
  // arithmetic may wrap freely.
  uint32_t state = 12345;
  for (int i = 0; i < 3000; ++i) {
    state = state * 1103515245u + 12345u;
    int x = static_cast<int>(state >> 8) % kScreenWidth;
    int y = static_cast<int>(state >> 20) % kScreenHeight;
    // Colours run from 1 to 15, never 0, so a pixel hit here is always lit. Positions may repeat,
    // so 3000 is only the upper bound of lit pixels.
    indices[y][x] = static_cast<uint8_t>(1 + (state >> 4) % 15);
  }
}

// Shrunk for a small preview, every lit pixel still shows as a lit pixel
// of the block it falls in; grown, each pixel is a solid block of its own
// colour, whatever the factor.
TEST(WindowPicture, ScalerKeepsLitPixelsAndExactColours) {
  static uint8_t indices[kScreenHeight][kScreenWidth] = {};
  ScatterLitPixels(indices);
  static uint32_t expanded[kScreenHeight][kScreenWidth];
  ExpandPicture(indices, expanded, sizeof expanded[0]);
  for (PicturePlace place : {PicturePlace{0, 0, 320, 240}, PicturePlace{3, 5, 213, 160},
                            PicturePlace{0, 0, 1300, 975}, PicturePlace{7, 0, 1280, 960}}) {
    SCOPED_TRACE(std::to_string(place.width) + " x " + std::to_string(place.height));
    int pitch = place.x + place.width;
    std::vector<uint32_t> pixels(static_cast<size_t>(pitch) * (place.y + place.height));
    PictureScaler scaler;
    scaler.Resize(place);
    scaler.Draw(indices, pixels.data(), pitch);
    auto drawn = [&](int x, int y) { return pixels[(place.y + y) * size_t(pitch) + place.x + x]; };
    int faults = 0;
    if (place.width < kScreenWidth) {
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          // The drawn pixel whose block starts at or before this one.
          int blockX = ((x + 1) * place.width + kScreenWidth - 1) / kScreenWidth - 1;
          int blockY = ((y + 1) * place.height + kScreenHeight - 1) / kScreenHeight - 1;
          faults += indices[y][x] != 0 && drawn(blockX, blockY) == 0xFF000000u;
        }
      }
    } else {
      for (int y = 0; y < place.height; ++y) {
        for (int x = 0; x < place.width; ++x) {
          // The screen pixel under the drawn pixel's centre.
          faults += drawn(x, y) != expanded[(2 * y + 1) * kScreenHeight / (2 * place.height)]
                                           [(2 * x + 1) * kScreenWidth / (2 * place.width)];
        }
      }
    }
    EXPECT_EQ(faults, 0);
  }
}

// Drawing only what changed, over what was drawn before, gives what a
// whole drawing of the new picture gives, at every scale: pictures that
// change a few pixels (at the pieces' edges and the screen's too), many,
// or none.
TEST(WindowPicture, ChangedPartsDrawnOverTheLastPictureEqualTheWholeNewOne) {
  static uint8_t pictures[4][kScreenHeight][kScreenWidth] = {};
  ScatterLitPixels(pictures[1]);
  std::memcpy(pictures[2], pictures[1], sizeof pictures[1]);
  for (auto [x, y] : {std::pair{0, 0}, {31, 7}, {32, 7}, {15, 11}, {16, 11}, {47, 13}, {639, 479},
                      {320, 240}, {100, 479}}) {
    pictures[2][y][x] = static_cast<uint8_t>(pictures[2][y][x] == 0 ? 12 : 0);
  }
  std::memcpy(pictures[3], pictures[2], sizeof pictures[2]);  // nothing changes
  for (PicturePlace place : {PicturePlace{0, 0, 1280, 960}, PicturePlace{0, 0, 1920, 1440},
                            PicturePlace{0, 0, 1300, 975}, PicturePlace{0, 0, 933, 700},
                            PicturePlace{0, 0, 320, 240}, PicturePlace{0, 0, 213, 160}}) {
    SCOPED_TRACE(std::to_string(place.width) + " x " + std::to_string(place.height));
    PictureScaler scaler;
    scaler.Resize(place);
    PictureChanges changes;
    // Drawn by the pieces and by the finer pieces.
    std::vector<uint32_t> kept(static_cast<size_t>(place.width) * place.height);
    std::vector<uint32_t> keptFine(kept.size());
    std::vector<uint32_t> whole(kept.size());
    scaler.DrawRows(changes.Last(), kept.data(), place.width, 0, place.height);
    keptFine = kept;
    for (int next = 1; next < 4; ++next) {
      int first = 0;
      int end = 0;
      changes.Take(pictures[next], first, end);
      int expectFirst = 0;
      while (expectFirst < kScreenHeight &&
             std::memcmp(pictures[next][expectFirst], pictures[next - 1][expectFirst], kScreenWidth) == 0) {
        ++expectFirst;
      }
      EXPECT_EQ(first, expectFirst == kScreenHeight ? 0 : expectFirst) << "picture " << next;
      EXPECT_EQ(end == first, next == 3) << "picture " << next;
      int drawnFirst = 0;
      int drawnEnd = 0;
      scaler.DrawnRows(first, end, drawnFirst, drawnEnd);
      size_t at = static_cast<size_t>(drawnFirst) * place.width;
      scaler.DrawChanged(changes.Last(), kept.data() + at, place.width, drawnFirst, drawnEnd,
                         changes.Changed());
      scaler.DrawChanged(changes.Last(), keptFine.data() + at, place.width, drawnFirst, drawnEnd,
                         changes.FineChanged());
      scaler.DrawRows(pictures[next], whole.data(), place.width, 0, place.height);
      EXPECT_TRUE(kept == whole) << "picture " << next;
      EXPECT_TRUE(keptFine == whole) << "picture " << next << ", by the finer pieces";
    }
  }
}

// A backend woken for each picture given is given none while the screen
// stays as it was, the ask kept for the frame that changes it, and then
// the whole new screen, wherever it changed; another backend is given
// every one it asks for.
TEST(WindowLink, AStillScreenIsGivenOnlyToABackendThatShowsEveryPicture) {
  for (bool changedOnly : {true, false}) {
    SCOPED_TRACE(changedOnly ? "changed pictures only" : "every picture");
    WindowLink link;
    link.changedPicturesOnly = changedOnly;
    static Screen screen;
    KeyBuffer keys;
    DeviceEvents events;
    bool held = false;
    auto frame = [&](int x, int y, uint8_t colour) {
      screen.pixels[y][x] = colour;
      uint32_t asks = link.asks.load();
      bool given = asks != 0 && AnswerWindowAsks(link, asks, screen, keys, events, held);
      if (given) {
        EXPECT_TRUE(link.pictureReady.load());
        EXPECT_EQ(std::memcmp(link.picture, screen.pixels, sizeof link.picture), 0);
        link.pictureReady = false;  // the window's thread takes it and asks again
        link.asks.fetch_or(WindowLink::kWantPicture);
      } else {
        EXPECT_NE(link.asks.load() & WindowLink::kWantPicture, 0u) << "the ask is kept";
        EXPECT_FALSE(link.pictureReady.load());
      }
      return given;
    };
    // The first screen is black, as the window's picture starts.
    EXPECT_EQ(frame(0, 0, 0), !changedOnly);
    EXPECT_TRUE(frame(639, 479, 12));
    EXPECT_EQ(frame(639, 479, 12), !changedOnly);
    EXPECT_TRUE(frame(0, 0, 9));
    EXPECT_TRUE(frame(63, 100, 4));  // the last byte of a cache line
    EXPECT_TRUE(frame(64, 100, 4));
    EXPECT_EQ(frame(64, 100, 4), !changedOnly);
    EXPECT_TRUE(frame(639, 479, 0));
  }
}

TEST(WindowPicture, ExpandsIndicesThroughThePaletteKeepingTheLowFourBits) {
  static uint8_t indices[kScreenHeight][kScreenWidth] = {};
  indices[0][0] = 1;
  indices[0][1] = 15;
  // 16 + 4 keeps only its low four bits, 4. Being the last pixel, it also lands in the right place
  // only if the padded pitch is followed on every row.
  indices[479][639] = 16 + 4;
  static uint32_t pixels[kScreenHeight][kScreenWidth + 3];  // a padded pitch
  ExpandPicture(indices, pixels, sizeof pixels[0]);
  EXPECT_EQ(pixels[0][0], 0xFF0000AAu);
  EXPECT_EQ(pixels[0][1], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[0][2], 0xFF000000u);
  EXPECT_EQ(pixels[479][639], 0xFFAA0000u);
}

TEST(WindowKeyRing, KeepsOrderAndOnlyTheNewestWhenOverrun) {
  WindowKeyRing ring;
  PcKey key;
  EXPECT_FALSE(ring.Front(key));
  ring.Push({'a', false});
  ring.Push({72, true});
  ASSERT_TRUE(ring.Front(key));
  EXPECT_EQ(key, (PcKey{'a', false}));
  ASSERT_TRUE(ring.Front(key));  // left in place until taken
  EXPECT_EQ(key, (PcKey{'a', false}));
  ring.PopFront();
  ASSERT_TRUE(ring.Front(key));
  EXPECT_EQ(key, (PcKey{72, true}));
  ring.PopFront();
  EXPECT_FALSE(ring.Front(key));

  // Far more keys than the ring holds, with nobody reading: Push has to drop the oldest. The codes
  // wrap at 256, so the survivors, 968 to 999, read as 200 to 231.
  for (int i = 0; i < 1000; ++i) {
    ring.Push({static_cast<uint8_t>(i), false});
  }
  std::vector<int> kept;
  while (ring.Front(key)) {
    kept.push_back(key.code);
    ring.PopFront();
  }
  ASSERT_EQ(kept.size(), WindowKeyRing::kSize);
  // The 32 is WindowKeyRing::kSize written out, so it has to change along with it.
  EXPECT_EQ(kept.front(), (1000 - 32) % 256);
  EXPECT_EQ(kept.back(), 999 % 256);
}

// What a server reports of its monitors, on a 2944 x 1080 screen: a list
// that makes sense is kept; any other is the whole screen as one.
TEST(WindowMonitors, AListThatMakesNoSenseIsTheWholeScreen) {
  const MonitorAreas kWhole{{0, 0, 2944, 1080}};
  const MonitorAreas kDesk{{0, 0, 1920, 1080}, {1920, 0, 1024, 768}};
  struct Case {
    const char* what;
    MonitorAreas reported;
    MonitorAreas kept;
  };
  const Case kCases[] = {
      {"two side by side", kDesk, kDesk},
      {"one", {{0, 0, 2944, 1080}}, kWhole},
      {"a mirrored one counted once", {kDesk[0], kDesk[1], kDesk[0]}, kDesk},
      {"none", {}, kWhole},
      {"one of no size", {kDesk[0], {1920, 0, 0, 768}}, kWhole},
      {"one of a negative size", {kDesk[0], {1920, 0, -1024, 768}}, kWhole},
      {"overlapping", {kDesk[0], {1900, 0, 1024, 768}}, kWhole},
      {"reaching out of the screen", {kDesk[0], {1920, 0, 1025, 768}}, kWhole},
      {"far out, past 32 bits", {{2147483000, 0, 2000, 10}}, kWhole},
      {"seventeen", MonitorAreas(17, PicturePlace{0, 0, 10, 10}), kWhole},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SaneMonitors(c.reported, 2944, 1080), c.kept);
  }
  MonitorAreas million(1000000, PicturePlace{0, 0, 1, 1});
  EXPECT_EQ(SaneMonitors(million, 2944, 1080), kWhole);
}

// Each monitor as a window of its size: its own whole scale, centred;
// shrunk where 1x does not fit; or fitted.
TEST(WindowMonitors, EachMonitorPlacesThePictureAsAWindowOfItsSize) {
  MonitorAreas monitors{{0, 0, 1920, 1080}, {1920, 0, 1024, 768}, {2944, 100, 320, 240}};
  EXPECT_EQ(PlaceOnMonitors(monitors, WindowScale::Integer),
            (std::vector<PicturePlace>{{320, 60, 1280, 960}, {2112, 144, 640, 480}, {2944, 100, 320, 240}}));
  EXPECT_EQ(PlaceOnMonitors(monitors, WindowScale::Fit),
            (std::vector<PicturePlace>{{240, 0, 1440, 1080}, {1920, 0, 1024, 768}, {2944, 100, 320, 240}}));
}

}  // namespace

// The opening limit is the compiled-in one unless the environment gives
// whole seconds in range; anything else leaves it.
TEST(WindowOpeningLimit, TheEnvironmentSetsWholeSecondsInRangeElseTheDefault) {
  struct Case {
    const char* value;  // null: unset
    int64_t seconds;
  };
  const Case kCases[] = {
      {nullptr, kOpeningLimit.count()}, {"1", 1}, {"3600", 3600}, {"0", kOpeningLimit.count()},
      {"3601", kOpeningLimit.count()}, {"-1", kOpeningLimit.count()}, {"+2", kOpeningLimit.count()},
      {"1.5", kOpeningLimit.count()}, {"", kOpeningLimit.count()}, {"2s", kOpeningLimit.count()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
    EnvironmentVariable limit(kOpeningLimitVariable, c.value);
    EXPECT_EQ(OpeningLimit().count(), c.seconds);
  }
}
