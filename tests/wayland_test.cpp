// The window on Wayland, as a user of a desktop without XWayland has it:
// a private headless sway, the program run with only WAYLAND_DISPLAY set.
// It opens by default and shows exactly a frame of the seed's headless run
// (grim's screenshot, pixel for pixel) at whole scales, fitted, full
// screen every way and as a screensaver, also on an output of scale 2;
// virtual keyboards' keys crash nothing; the compositor's loss ends the
// run as a lost display; the screensaver lets the session's idle timers
// run on, as swayidle's recipe needs.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/window_host/window_picture.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/gif_player.h"
#include "support/screen_match.h"
#include "support/sway_session.h"
#include "support/wait.h"
#include "support/window_fixture.h"

namespace {

using Picture = XSession::Picture;

class WaylandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing;
    if (!SwaySession::Installed(missing)) {
      GTEST_SKIP() << Missing(missing, missing == "swaymsg" ? "sway" : missing);
    }
  }

  void StartSway(const std::string& mode = "1280x1024", int scale = 1) {
    std::string error;
    ASSERT_TRUE(sway_.Start(error, mode, scale)) << error;
  }

  // Starts the program and waits for its window.
  void Launch(const std::vector<std::string>& args) {
    program_ = sway_.Run(args);
    ASSERT_TRUE(sway_.WaitForWindow(kOpenLimit))
        << "no window appeared: " << program_->Wait(milliseconds(0)).err;
  }

  // What the window (or the whole output) shows, the program held still
  // so that the picture cannot change under the reading, once `good`, or
  // the last one read when the patience runs out.
  Picture CaptureWhen(const std::function<bool(const Picture&)>& good, bool wholeOutput = false) {
    Picture picture;
    WaitUntil([&] {
      if (!program_->Running()) {
        return true;
      }
      program_->Signal(SIGSTOP);
      WaitUntil([&] { return ProcessState(program_->Pid()) == 'T'; });
      // A commit sent may still be on its way: the picture counts once it
      // holds still.
      picture = wholeOutput ? sway_.Capture() : sway_.CaptureWindow();
      WaitUntil([&] {
        Picture again = wholeOutput ? sway_.Capture() : sway_.CaptureWindow();
        std::swap(again, picture);
        return again == picture;
      }, kPatience, milliseconds(50));
      program_->Signal(SIGCONT);
      return good(picture);
    }, kPatience, milliseconds(100));
    return picture;
  }

  // Resizes the floating window, as a user dragging its corner.
  void Resize(int width, int height) {
    sway_.Message({"[app_id=particles]", "resize", "set", std::to_string(width), std::to_string(height)});
    ASSERT_TRUE(WaitUntil([&] {
      SwaySession::View view = sway_.Window();
      return view.width == width && view.height == height;
    })) << "sway did not make the window " << width << " x " << height;
  }

  SwaySession sway_;
  std::unique_ptr<ChildProcess> program_;
};

TEST_F(WaylandTest, OpensByDefaultAndShowsAFrameOfTheSeedAtEveryWholeScaleAndFitted) {
  ASSERT_NO_FATAL_FAILURE(StartSway());
  struct Case {
    const char* scale;
    int width, height;  // the window resized to this; 0: as it opens
  };
  const Case cases[] = {
      {"integer", 0, 0},       {"integer", 1280, 960}, {"integer", 1000, 700},
      {"integer", 1279, 1023}, {"fit", 1000, 700},     {"fit", 700, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    Launch({"--seed", "5", "--fps", "20", "--scale", c.scale});
    if (c.width != 0) {
      ASSERT_NO_FATAL_FAILURE(Resize(c.width, c.height));
    }
    int width = c.width != 0 ? c.width : kScreenWidth;  // a 1280 x 1024 desktop opens it at 1x
    int height = c.width != 0 ? c.height : kScreenHeight;
    WindowScale scale = std::string(c.scale) == "fit" ? WindowScale::Fit : WindowScale::Integer;
    Picture picture = CaptureWhen(ShowsFrameOf(5, width, height, 1, scale));
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    ExpectAFrameOf(picture, 5, scale);
    ExpectSigtermEndsIt(*program_);
  }
}

// --fullscreen, --screensaver, Alt+Enter and the compositor's own full
// screen: the output is the picture at 2x, black around. Each run after
// the first opens just after the last one's window closed, which sway may
// still be waiting on; meanwhile the new window's full screen waits too,
// and takes the size the window showed as it appeared where it asked for
// full screen before it appeared (the screensaver's case, under load).
TEST_F(WaylandTest, FullScreenEveryWayShowsAFrameOfTheSeedOnTheWholeOutput) {
  ASSERT_NO_FATAL_FAILURE(StartSway());
  // A keyboard there from the start, as on a desktop, for Alt+Enter.
  ChildProcess keyboard(sway_.Setup({.args = {"-s", "600000"}, .program = "wtype"}));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void()> makeFull;  // or none
  };
  const Case cases[] = {
      {"--fullscreen", {"--fullscreen"}, {}},
      {"--screensaver", {"--screensaver"}, {}},
      {"Alt+Enter", {}, [&] { sway_.Type({"-M", "alt", "-k", "Return", "-m", "alt"}); }},
      {"sway's own", {}, [&] { sway_.Message({"[app_id=particles]", "fullscreen", "enable"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--seed", "9", "--fps", "20"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Launch(args);
    if (c.makeFull) {
      c.makeFull();
    }
    ASSERT_TRUE(WaitUntil([&] { return sway_.Window().fullScreen; })) << "the window is not full screen";
    Picture picture = CaptureWhen(ShowsFrameOf(9, 1280, 1024), true);
    ASSERT_EQ(picture.width, 1280);
    ExpectAFrameOf(picture, 9);
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(kEndLimit).status, 143);
  }
}

// An output of scale 2, 1920 x 1440 pixels: the window full screen is
// 960 x 720 to sway, and its buffer the output's 1920 x 1440, where the
// picture is 3x, each screen pixel a block of 3 x 3 of the output's pixels.
// (A buffer of the window's own size, stretched 2x by the compositor,
// would be at 1x, shown at 2x, and blended where sway filters.)
TEST_F(WaylandTest, AnOutputOfScaleTwoShowsWholeBlocksOfItsOwnPixels) {
  ASSERT_NO_FATAL_FAILURE(StartSway("1920x1440", 2));
  Launch({"--seed", "6", "--fps", "20", "--fullscreen"});
  ASSERT_TRUE(WaitUntil([&] { return sway_.Window().fullScreen; }));
  Picture picture = CaptureWhen(ShowsFrameOf(6, 1920, 1440), true);
  ASSERT_EQ(picture.width, 1920);
  ASSERT_EQ(PlacePicture(1920, 1440), (PicturePlace{0, 0, 1920, 1440}));
  Shown shown = ReadScreen(picture);
  int32_t frame = MatchingFrame(shown, 6, 400);
  ASSERT_GT(frame, 1) << "the output shows no frame of seed 6 at 3x";
  // Every pixel of each block, not only its centre.
  bool blocksWhole = true;
  for (int y = 0; y < picture.height && blocksWhole; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) != shown.rgb[(y / 3) * kScreenWidth + x / 3]) {
        blocksWhole = false;
        break;
      }
    }
  }
  EXPECT_TRUE(blocksWhole) << "a block of 3 x 3 is not of one colour";
  program_->Signal(SIGTERM);
  EXPECT_EQ(program_->Wait(kEndLimit).status, 143);
}

// Virtual keyboards (wtype's, an on-screen keyboard's) as SDL meets them
// in fresh runs: the keys held as the window first gets a keyboard, which
// SDL looked up past the layouts of, in libxkbcommon, crashing now and
// then; and a keyboard left behind by another one that typed and went,
// whose keymap the window never gets, crashing every run. Then Esc from
// another keyboard ends the run as Esc does.
TEST_F(WaylandTest, KeysOfVirtualKeyboardsCrashNoFreshRun) {
  ASSERT_NO_FATAL_FAILURE(StartSway());
  struct Case {
    const char* name;
    std::vector<std::string> keyboard;  // wtype's arguments for the keyboard there at the start
    std::vector<std::string> before;    // typed by another, gone before the run
  };
  const Case cases[] = {
      {"a key held", {"-P", "x", "-s", "600000"}, {}},
      {"a keyboard left behind", {"-s", "600000"}, {"-k", "Shift_L"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int crashes = 0;
    std::string firstCrash;
    for (int run = 0; run < 5; ++run) {
      ChildProcess keyboard(sway_.Setup({.args = c.keyboard, .program = "wtype"}));
      ASSERT_TRUE(WaitUntil([&] { return sway_.Message({"-t", "get_seats"}).find("\"capabilities\": 2") != std::string::npos; }));
      if (!c.before.empty()) {
        ASSERT_EQ(sway_.Type(c.before), 0);
      }
      Launch({"--fps", "30"});
      EXPECT_EQ(sway_.Type({"-k", "Escape"}), 0);
      Outcome outcome = program_->Wait(kEndLimit);
      if (outcome.signal != 0 && crashes++ == 0) {
        firstCrash = "signal " + std::to_string(outcome.signal) + ": " + outcome.err;
      }
      EXPECT_TRUE(outcome.signal != 0 || outcome.status == 0) << outcome.err;
      EXPECT_NE(outcome.out.find("FPS: "), std::string::npos) << outcome.err;
      keyboard.Stop();
      ASSERT_TRUE(WaitUntil([&] { return !sway_.Window().found; }));
    }
    EXPECT_EQ(crashes, 0) << "of 5 runs; the first: " << firstCrash;
  }
}

// The compositor killed mid-run: one line that says so, status 1, the
// files whole.
TEST_F(WaylandTest, LosingTheCompositorIsALostDisplay) {
  ASSERT_NO_FATAL_FAILURE(StartSway());
  std::string recording = sway_.Folder() + "/home/run.gif";
  Launch({"--seed", "3", "--fps", "60", "--record", recording});
  sway_.Kill(SIGKILL);
  Outcome outcome = program_->Wait(kEndLimit);
  ASSERT_FALSE(outcome.timedOut) << "still running without its compositor";
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "particles: the window is gone: the connection to the Wayland compositor was lost\n");
  EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
  GifPlayer player(recording);
  ASSERT_TRUE(player.ok()) << "the recording is not a whole GIF";
  int images = 0;
  for (int delay = 0; player.Next(delay);) {
    ++images;
  }
  EXPECT_GT(images, 0);
}

// swayidle's recipe: the screensaver at the first timeout, and the next
// (the lock, here a file made) still comes while it runs, as no idle
// inhibitor holds it off; the user back, it ends.
TEST_F(WaylandTest, TheScreensaverLetsTheSessionsIdleTimersRunOn) {
  if (!OnPath("swayidle")) {
    GTEST_SKIP() << Missing("swayidle", "swayidle");
  }
  ASSERT_NO_FATAL_FAILURE(StartSway());
  // A keyboard from the start, to come back with; idle from now on.
  ChildProcess keyboard(sway_.Setup({.args = {"-s", "600000"}, .program = "wtype"}));
  std::string locked = sway_.Folder() + "/home/locked";
  ChildProcess idle(sway_.Setup(
      {.args = {"timeout", "1", sway_.Program() + " --screensaver --seed 3 --fps 20", "timeout", "4",
                "touch " + locked},
       .program = "swayidle", .ownGroup = true}));
  ASSERT_TRUE(sway_.WaitForWindow(kOpenLimit)) << "swayidle did not start the screensaver";
  ASSERT_TRUE(WaitUntil([&] { return sway_.Window().fullScreen; }));
  EXPECT_EQ(sway_.Window().idleInhibitor, "none") << "the screensaver holds the session awake";
  EXPECT_TRUE(WaitUntil([&] { return FileExists(locked); })) << "the lock's timeout never came";
  EXPECT_TRUE(sway_.Window().found) << "the screensaver ended by itself";
  EXPECT_EQ(sway_.Type({"-k", "space"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return !sway_.Window().found; }, kEndLimit))
      << "the screensaver did not end when the user came back";
  idle.Stop();
}

}  // namespace
