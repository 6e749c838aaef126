// Two monitors of different sizes on one X screen (Xephyr with Xinerama):
// the root window and the screensaver show the picture once on each
// monitor, whole, at that monitor's own largest whole scale, centred, black
// around it, and every monitor exactly the same frame of the seed.
#include <iostream>

#include "support/xephyr_server.h"
#include "support/window_fixture.h"

namespace {

class TwoMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XephyrServer::Installed()) {
      GTEST_SKIP() << Missing("Xephyr", "xserver-xephyr");
    }
    std::string error;
    ASSERT_TRUE(server_.Start(error)) << error;
    x_ = std::make_unique<XSession>(server_.Name());
    ASSERT_TRUE(x_->Connected()) << "cannot connect to Xephyr " << server_.Name();
  }

  // Every monitor shows the same frame of `seed`, the rest black.
  static std::function<bool(const XSession::Picture&)> SameFrameOnEveryMonitor(uint32_t seed) {
    return [=](const XSession::Picture& picture) {
      OnMonitors on = FramesOnMonitors(picture, XephyrServer::Monitors(), seed, 400);
      return SameFrameOnEvery(on);
    };
  }

  void ExpectSameFrameOnEveryMonitor(const XSession::Picture& picture, uint32_t seed) {
    ASSERT_EQ(picture.width, XephyrServer::kRootWidth);
    ASSERT_EQ(picture.height, XephyrServer::kRootHeight);
    OnMonitors on = FramesOnMonitors(picture, XephyrServer::Monitors(), seed, 400);
    EXPECT_TRUE(on.elsewhereBlack) << "something is lit where no monitor shows it";
    ASSERT_EQ(on.frames.size(), 2u);
    EXPECT_GT(on.frames[0], 1) << "the first monitor shows no frame of seed " << seed << " placed whole";
    EXPECT_EQ(on.frames[1], on.frames[0]) << "the second monitor shows another picture";
    std::cout << DescribeMonitors(on, XephyrServer::Monitors());
  }

  XephyrServer server_;
  std::unique_ptr<XSession> x_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::unique_ptr<ChildProcess> program_;
};

TEST_F(TwoMonitorTest, TheRootWindowShowsTheSameFrameWholeOnEachMonitor) {
  program_ = RunOnDisplay(server_.Name(), {"--root", "--seed", "6", "--fps", "20"});
  XSession::Picture screen = CaptureWhen(*x_, x_->Root(), program_->Pid(), SameFrameOnEveryMonitor(6));
  ExpectSameFrameOnEveryMonitor(screen, 6);
  kill(program_->Pid(), SIGTERM);
  EXPECT_EQ(program_->Wait(kEndLimit).status, 143);
}

// With no window manager and with one (which would give a full-screen
// window one monitor only).
TEST_F(TwoMonitorTest, TheScreensaverCoversEveryMonitorWithTheSameFrameAndAClickOnEitherEndsIt) {
  for (int clicked : {0, 1}) {
    if (clicked == 1) {
      ASSERT_NO_FATAL_FAILURE(StartOpenbox(server_.Name(), *x_, windowManager_));
      if (IsSkipped()) {
        return;
      }
    }
    SCOPED_TRACE("a click on monitor " + std::to_string(clicked) +
                 (clicked == 1 ? ", window manager" : ", no window manager"));
    PicturePlace monitor = XephyrServer::Monitors()[clicked];
    x_->MovePointer(monitor.x + monitor.width / 2, monitor.y + monitor.height / 2);
    program_ = RunOnDisplay(server_.Name(), {"--display", "window", "--screensaver", "--seed", "9",
                                             "--fps", "20"});
    XWindow window = x_->FindWindow(kTitle, kOpenLimit);
    ASSERT_NE(window, 0u) << program_->Wait(milliseconds(0)).err;
    // The screen as the user sees it, the window wherever it is.
    XSession::Picture picture = CaptureWhen(*x_, x_->Root(), program_->Pid(), SameFrameOnEveryMonitor(9));
    ExpectSameFrameOnEveryMonitor(picture, 9);
    x_->Click();
    Outcome outcome = program_->Wait(kEndLimit);
    ASSERT_FALSE(outcome.timedOut) << "still running after the click";
    EXPECT_EQ(outcome.status, 0) << outcome.err;
  }
}

// With no window manager the window itself covers its monitor, the one
// that holds its centre, and goes back where it was.
TEST_F(TwoMonitorTest, AltEnterFillsTheMonitorTheWindowIsOn) {
  program_ = RunOnDisplay(server_.Name(), {"--display", "window", "--seed", "4", "--fps", "20"});
  XWindow window = x_->FindWindow(kTitle, kOpenLimit);
  ASSERT_NE(window, 0u) << program_->Wait(milliseconds(0)).err;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x_->Size(window, width, height));
  x_->Move(window, 1600, 50);  // its centre on the second monitor, all of it on the screen
  auto at = [&](int x, int y, int w, int h) {
    return WaitUntil([&] {
      int px = 0;
      int py = 0;
      int pw = 0;
      int ph = 0;
      return x_->Position(window, px, py) && x_->Size(window, pw, ph) && px == x && py == y && pw == w &&
             ph == h;
    });
  };
  ASSERT_TRUE(at(1600, 50, width, height));
  x_->Focus(window);
  ASSERT_TRUE(WaitForPictures(*x_, window, 2));
  x_->Type(XK_Return, {XK_Alt_L});
  EXPECT_TRUE(at(1920, 0, 1024, 768)) << "the window does not cover the second monitor";
  XSession::Picture picture = CaptureWhen(*x_, window, program_->Pid(), ShowsFrameOf(4, 1024, 768));
  EXPECT_TRUE(ShowsFrameOf(4, 1024, 768)(picture)) << "no frame of seed 4 at 1x, centred";
  x_->Type(XK_Return, {XK_Alt_L});
  EXPECT_TRUE(at(1600, 50, width, height)) << "the window is not back where it was";
  x_->Type(XK_Escape);
  EXPECT_EQ(program_->Wait(kEndLimit).status, 0);
}

// The monitor's mode changed while the program runs (Xephyr resized by
// RandR): the root window's picture is placed afresh for the new size.
TEST(MonitorChange, TheRootWindowFollowsItsMonitorResizedWhileRunning) {
  if (!XephyrServer::Installed() || !OnPath("xrandr")) {
    GTEST_SKIP() << Missing("Xephyr and xrandr", "xserver-xephyr x11-xserver-utils");
  }
  XephyrServer server;
  std::string error;
  ASSERT_TRUE(server.StartResizable(error)) << error;
  XSession x(server.Name());
  ASSERT_TRUE(x.Connected());
  std::unique_ptr<ChildProcess> program = RunOnDisplay(server.Name(), {"--root", "--seed", "5", "--fps", "20"});
  XSession::Picture before = CaptureWhen(x, x.Root(), program->Pid(), ShowsFrameOf(5, 1920, 1080));
  EXPECT_TRUE(ShowsFrameOf(5, 1920, 1080)(before)) << "no frame of seed 5 at 2x on 1920 x 1080";
  Outcome resized = ChildProcess(ChildSetup{.args = {"-s", "1024x768"}, .program = "xrandr",
                                            .env = {"DISPLAY=" + server.Name()}})
                        .Wait(kEndLimit);
  ASSERT_EQ(resized.status, 0) << resized.err;
  XSession::Picture after = CaptureWhen(x, x.Root(), program->Pid(), ShowsFrameOf(5, 1024, 768));
  EXPECT_TRUE(ShowsFrameOf(5, 1024, 768)(after)) << "no frame of seed 5 at 1x on the monitor made 1024 x 768";
  kill(program->Pid(), SIGTERM);
  EXPECT_EQ(program->Wait(kEndLimit).status, 143);
}

}  // namespace
