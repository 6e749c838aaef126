// Full screen, screensaver mode and the fit scale, on a private X server:
// the picture is still exactly a frame of the seed's headless run, and in
// screensaver mode the user coming back (a key, a click, the pointer
// moved) ends the run at once, the key unread.
#include "platform/output/png_file.h"
#include "platform/window_host/window_picture.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/screen_match.h"
#include "support/window_fixture.h"

namespace {


// Waits until the window is `width` x `height`.
bool WaitForSize(XSession& x, XWindow window, int width, int height) {
  return WaitUntil([&] {
    int w = 0;
    int h = 0;
    return x.Size(window, w, h) && w == width && h == height;
  });
}

// With a window manager, which makes the window full screen, and on a bare
// X server, where the window covers the screen itself.
TEST_F(WindowTest, FullScreenAndScreensaverFillTheScreenWithTheSameFrames) {
  for (bool manager : {false, true}) {
    if (manager) {
      ASSERT_NO_FATAL_FAILURE(StartWindowManager());
      if (IsSkipped()) {
        return;
      }
    }
    for (const char* mode : {"--fullscreen", "--screensaver"}) {
      SCOPED_TRACE(std::string(mode) + (manager ? ", window manager" : ", no window manager"));
      x_->MovePointer(960, 600);
      EXPECT_FALSE(x_->PointerInvisible()) << "the desktop's pointer cannot be seen";
      ASSERT_NO_FATAL_FAILURE(Launch({"--display", "window", mode, "--seed", "9", "--fps", "20"}));
      EXPECT_TRUE(WaitForSize(*x_, window_, 1920, 1200)) << "the window does not fill the screen";
      EXPECT_TRUE(WaitUntil([&] { return x_->PointerInvisible(); }))
          << "the pointer is shown over the full screen";
      XSession::Picture picture =
          CaptureWhen(*x_, window_, program_->Pid(), ShowsFrameOf(9, 1920, 1200));
      EXPECT_EQ(picture.width, 1920);
      EXPECT_EQ(picture.height, 1200);
      ExpectAFrameOf(picture, 9);
      ExpectSigtermEndsIt(*program_);
    }
  }
}

// Under a window manager, Alt+Enter there and back: a maximised window
// comes back maximised, at its maximised size, and the pointer is where
// it was.
TEST_F(WindowTest, LeavingFullScreenRestoresAMaximisedWindowAndLeavesThePointer) {
  ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  if (IsSkipped()) {
    return;
  }
  ASSERT_NO_FATAL_FAILURE(Launch({"--display", "window", "--seed", "2", "--fps", "20"}));
  auto maximized = [&] {
    return x_->HasState(window_, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           x_->HasState(window_, "_NET_WM_STATE_MAXIMIZED_HORZ");
  };
  x_->Maximize(window_);
  ASSERT_TRUE(WaitUntil([&] {
    int w = 0;
    int h = 0;
    return maximized() && x_->Size(window_, w, h) && w == 1920;
  })) << "openbox did not maximise the window";
  int width = 0;
  int height = 0;
  ASSERT_TRUE(WaitUntil([&] {  // the height settles with the width
    int w = 0;
    int h = 0;
    bool same = x_->Size(window_, w, h) && w == width && h == height;
    width = w;
    height = h;
    return same;
  }, kPatience, milliseconds(200)));
  x_->MovePointer(300, 300);
  x_->Type(XK_Return, {XK_Alt_L});
  ASSERT_TRUE(WaitUntil([&] { return x_->HasState(window_, "_NET_WM_STATE_FULLSCREEN"); }));
  ASSERT_TRUE(WaitForSize(*x_, window_, 1920, 1200));
  x_->Type(XK_Return, {XK_Alt_L});
  ASSERT_TRUE(WaitUntil([&] { return !x_->HasState(window_, "_NET_WM_STATE_FULLSCREEN"); }));
  EXPECT_TRUE(WaitUntil([&] { return maximized(); })) << "the window is no longer maximised";
  EXPECT_TRUE(WaitForSize(*x_, window_, width, height)) << "not back at " << width << " x " << height;
  // The window manager can be done before the program is: leaving, SDL
  // itself first puts the pointer back at its old place in the window,
  // which has moved meanwhile, and only then does the program put it where
  // it was. The program draws only once it is done with the key.
  ASSERT_TRUE(WaitForPictures(*x_, window_, 2)) << "the window shows no animation";
  EXPECT_FALSE(x_->PointerInvisible()) << "the pointer stays hidden";
  int x = 0;
  int y = 0;
  x_->PointerAt(x, y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 300);
  EXPECT_EQ(TypeEsc().status, 0);
}

TEST_F(WindowTest, ScreensaverEndsAtOnceOnAnyInputAndReadsNoKey) {
  struct Wake {
    const char* name;
    std::function<void(XSession&)> act;
  };
  const Wake kWakes[] = {
      {"key s", [](XSession& x) { x.Type(XK_s); }},
      {"key Esc", [](XSession& x) { x.Type(XK_Escape); }},
      {"click", [](XSession& x) { x.Click(); }},
      {"pointer moved", [](XSession& x) { x.MovePointer(1100, 600); }},
  };
  auto expectWake = [this](const Wake& wake) {
    std::string path = TemporaryFile("screensaver_run");
    x_->MovePointer(960, 600);
    ASSERT_NO_FATAL_FAILURE(Launch({"--display", "window", "--screensaver", "--save-run", path}));
    x_->MovePointer(963, 602);  // a trembling hand on the mouse is no user
    ASSERT_TRUE(WaitForPictures(*x_, window_, 5));
    ASSERT_TRUE(program_->Running()) << "a move of 3 pixels ended the run";
    wake.act(*x_);
    // It ends at once: within some 40 ms, 250 ms in a sanitizer build, as
    // bench/promptness.sh measures; a sanitizer build on a machine whose
    // every core is busy took 7 s. So the test asks only that it ends.
    Outcome outcome = program_->Wait(kEndLimit);
    ASSERT_FALSE(outcome.timedOut) << "still running after " << wake.name;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string saved = FileText(path);
    unlink(path.c_str());
    EXPECT_EQ(saved.find("--keys"), std::string::npos) << "a key was read: " << saved;
  };
  for (bool manager : {false, true}) {
    if (manager) {
      ASSERT_NO_FATAL_FAILURE(StartWindowManager());
      if (IsSkipped()) {
        return;
      }
    }
    for (const Wake& wake : kWakes) {
      SCOPED_TRACE(std::string(wake.name) + (manager ? ", window manager" : ", no window manager"));
      expectWake(wake);
    }
  }
}

// Each drawn pixel is exactly the colour of the screen pixel it falls in,
// or of a neighbour where a block edge falls between two: no blending.
bool SharpAndExact(const XSession::Picture& picture, const PicturePlace& place, const Screen& screen) {
  for (int dy = 0; dy < place.height; ++dy) {
    for (int dx = 0; dx < place.width; ++dx) {
      int sx = dx * kScreenWidth / place.width;
      int sy = dy * kScreenHeight / place.height;
      uint32_t drawn = picture.At(place.x + dx, place.y + dy);
      bool found = false;
      for (int y = std::max(sy - 1, 0); y <= std::min(sy + 1, kScreenHeight - 1) && !found; ++y) {
        for (int x = std::max(sx - 1, 0); x <= std::min(sx + 1, kScreenWidth - 1) && !found; ++x) {
          found = kPaletteRgb[screen.pixels[y][x] & 0x0F] == drawn;
        }
      }
      if (!found) {
        return false;
      }
    }
  }
  return true;
}

TEST_F(WindowTest, FitFillsANonIntegerSizeKeepingFourToThreeAndExactColours) {
  ASSERT_NO_FATAL_FAILURE(
      Launch({"--display", "window", "--scale", "fit", "--seed", "4", "--fps", "20"}));
  x_->Resize(window_, 1000, 700);
  ASSERT_TRUE(WaitForSize(*x_, window_, 1000, 700));
  PicturePlace place = PlacePicture(1000, 700, WindowScale::Fit);
  XSession::Picture picture =
      CaptureWhen(*x_, window_, program_->Pid(), [&](const XSession::Picture& p) {
        if (p.width != 1000 || p.height != 700) {
          return false;
        }
        Shown shown = ReadScreen(p, place);
        return shown.marginsBlack && MatchingFrame(shown, 4, 400) > 1;
      });
  ASSERT_EQ(picture.width, 1000);
  ASSERT_EQ(picture.height, 700);
  ASSERT_EQ(place, (PicturePlace{33, 0, 933, 700}));
  Shown shown = ReadScreen(picture, place);
  EXPECT_TRUE(shown.marginsBlack);
  int32_t frame = MatchingFrame(shown, 4, 400);
  ASSERT_GT(frame, 1) << "the fitted picture is no frame of seed 4";
  int32_t sharp = FindFrame(4, frame, [&](const Screen& screen) {
    return SharpAndExact(picture, place, screen);
  });
  EXPECT_EQ(sharp, frame) << "a pixel is blended or of a colour not in its block";
  EXPECT_EQ(TypeEsc().status, 0);
}

}  // namespace
