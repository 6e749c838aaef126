// The window display drawing into a window it is handed, as xscreensaver
// hands one to its hacks: the picture follows the window's size, a small
// preview keeps every lit pixel, the window is left as it was found, and
// its end (destroyed by another program) ends the run cleanly.
#include <fstream>
#include <sstream>

#include "platform/output/png_file.h"
#include "platform/window_host/window_picture.h"
#include "support/engine_fixture.h"
#include "support/screen_match.h"
#include "support/window_fixture.h"

namespace {

std::string Hex(XWindow window) {
  std::ostringstream text;
  text << "0x" << std::hex << window;
  return text.str();
}

TEST_F(WindowTest, PreviewWindowKeepsEveryLitPixelAndFollowsItsSize) {
  XWindow given = x_->MakeWindow(320, 240);
  program_ = RunOnDisplay(server_.Name(), {"--window-id", Hex(given), "--seed", "5", "--fps", "20"});
  PicturePlace place = PlacePicture(320, 240);
  auto shrunkFrame = [&](const XSession::Picture& picture) {
    return FindFrame(5, 400, [&](const Screen& screen) { return ShrunkFrom(picture, place, screen); });
  };
  XSession::Picture small =
      CaptureWhen(*x_, given, program_->Pid(), [&](const XSession::Picture& picture) {
        return picture.width != 320 || picture.height != 240 || shrunkFrame(picture) > 1;
      });
  ASSERT_EQ(small.width, 320) << "the program resized a window it did not make";
  ASSERT_EQ(small.height, 240);
  int32_t frame = shrunkFrame(small);
  EXPECT_GT(frame, 1) << "the preview is no frame of seed 5, shrunk keeping its lit pixels";

  // The owner makes the window larger: the picture grows to fit it.
  x_->Resize(given, 1300, 1000);
  XSession::Picture large =
      CaptureWhen(*x_, given, program_->Pid(), ShowsFrameOf(5, 1300, 1000, frame));
  ASSERT_EQ(large.width, 1300);
  Shown shown = ReadScreen(large);
  EXPECT_TRUE(shown.marginsBlack);
  EXPECT_GT(MatchingFrame(shown, 5, 400), frame);

  // Its keys are its owner's: Esc typed into it does not end the run.
  x_->Focus(given);
  x_->Type(XK_Escape);
  ASSERT_TRUE(WaitForPictures(*x_, given, 5));
  EXPECT_TRUE(program_->Running()) << "the program took a key from a window it did not make";
  ExpectSigtermEndsIt(*program_);
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x_->Size(given, width, height)) << "the window is gone after the run";
}

// Destroyed under the program, by the window's owner or by the program's
// own window's neighbour: one line, status 1, and the run ends as it does
// after a lost display, its frame rate printed and its files written.
TEST_F(WindowTest, DestroyedWindowEndsTheRunCleanly) {
  for (bool given : {true, false}) {
    SCOPED_TRACE(given ? "a given window" : "the program's own window");
    std::string folder = TemporaryFolder("window_destroyed");
    ASSERT_NE(folder, "");
    std::string recording = folder + "/run.gif";
    std::vector<std::string> args = {"--fps", "60", "--record", recording};
    XWindow window = 0;
    if (given) {
      window = x_->MakeWindow(640, 480);
      args.insert(args.end(), {"--window-id", std::to_string(window)});
      program_ = RunOnDisplay(server_.Name(), args);
    } else {
      args.insert(args.end(), {"--display", "window"});
      ASSERT_NO_FATAL_FAILURE(Launch(args));
      window = window_;
    }
    ASSERT_TRUE(WaitForPictures(*x_, window, 2)) << "the window shows no animation";
    x_->Destroy(window);
    Outcome outcome = program_->Wait(kEndLimit);
    ASSERT_FALSE(outcome.timedOut) << "still running on a destroyed window";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "particles: the window is gone: another program destroyed it\n");
    EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
    std::ifstream gif(recording, std::ios::binary);
    std::string magic(6, '\0');
    gif.read(magic.data(), 6);
    EXPECT_EQ(magic, "GIF89a") << "no recording was written";
    unlink(recording.c_str());
    rmdir(folder.c_str());
  }
}

// In the window xscreensaver hands over, the "FPS:" line would only fill
// xscreensaver's log, once for every blanking: it is left out there, and
// written where a user names the window.
TEST_F(WindowTest, TheFrameRateLineIsLeftOutOnlyInXScreenSaversWindow) {
  XWindow given = x_->MakeWindow(320, 240);
  for (bool fromXScreenSaver : {true, false}) {
    SCOPED_TRACE(fromXScreenSaver ? "XSCREENSAVER_WINDOW" : "--window-id");
    ChildSetup setup{.args = {"--fps", "30"}, .env = {"DISPLAY=" + server_.Name(), GenerousOpeningLimit()}};
    if (fromXScreenSaver) {
      setup.env.push_back("XSCREENSAVER_WINDOW=" + Hex(given));
    } else {
      setup.args.insert(setup.args.end(), {"--window-id", Hex(given)});
    }
    ChildProcess program(setup);
    ASSERT_TRUE(WaitForPictures(*x_, given, 2)) << "the window shows no animation";
    program.Signal(SIGTERM);  // as xscreensaver ends its hacks
    Outcome outcome = program.Wait(kEndLimit);
    EXPECT_EQ(outcome.status, 128 + SIGTERM);
    EXPECT_EQ(outcome.err, "");
    if (fromXScreenSaver) {
      EXPECT_EQ(outcome.out, "");
    } else {
      EXPECT_NE(outcome.out.find("FPS: "), std::string::npos) << outcome.out;
    }
  }
}

// (How soon it ends is measured by bench/promptness.sh.)
TEST_F(WindowTest, LostXServerEndsADrawingIntoAGivenWindow) {
  XWindow given = x_->MakeWindow(800, 600);
  program_ = RunOnDisplay(server_.Name(), {"--window-id", Hex(given)});
  ASSERT_TRUE(WaitForPictures(*x_, given, 2)) << "the window shows no animation";
  x_.reset();
  server_.Kill(SIGKILL);
  Outcome outcome = program_->Wait(kEndLimit);
  ASSERT_FALSE(outcome.timedOut) << "still running on a lost X server";
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "particles: the window is gone: the connection to the X server was lost\n");
  EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
}

TEST_F(WindowTest, RootWindowShowsTheSameFrames) {
  program_ = RunOnDisplay(server_.Name(), {"--root", "--seed", "6", "--fps", "20"});
  XSession::Picture screen =
      CaptureWhen(*x_, x_->Root(), program_->Pid(), ShowsFrameOf(6, 1920, 1200));
  ASSERT_EQ(screen.width, 1920);
  ExpectAFrameOf(screen, 6);
  ExpectSigtermEndsIt(*program_);
}

// A server without MIT-SHM (as a remote one is, in effect): the pictures
// go through the connection, and they are the same frames.
TEST_F(WindowTest, WithoutSharedMemoryTheGivenWindowShowsTheSameFrames) {
  XvfbServer bare;
  std::string error;
  ASSERT_TRUE(bare.Start(error, {"-extension", "MIT-SHM"})) << error;
  XSession x(bare.Name());
  ASSERT_TRUE(x.Connected());
  XWindow given = x.MakeWindow(1300, 1000);
  std::unique_ptr<ChildProcess> program =
      RunOnDisplay(bare.Name(), {"--window-id", Hex(given), "--seed", "8", "--fps", "20"});
  XSession::Picture picture =
      CaptureWhen(x, given, program->Pid(), ShowsFrameOf(8, 1300, 1000));
  ExpectAFrameOf(picture, 8);
  ExpectSigtermEndsIt(*program);
}

// A window that stays after the run (one handed over, the root window) is
// left showing exactly the screen the run ended on, never the frame
// before: a slow pace, where the window's thread would still be waiting
// for its next refresh, and a key's erase pass in the last frame, which
// comes after the frame's picture was handed over.
TEST_F(WindowTest, AWindowThatStaysIsLeftShowingTheLastFrame) {
  struct Case {
    const char* name;
    bool root;
    std::vector<std::string> args;
    uint32_t seed;
    int64_t frames;
    std::vector<ScriptedKey> keys;
  };
  // The root first: the windows made later lie over it.
  const Case cases[] = {
      {"root, 4 a second", true, {"--fps", "4", "--seed", "5", "--frames", "8"}, 5, 8, {}},
      {"given, 4 a second", false, {"--fps", "4", "--seed", "5", "--frames", "8"}, 5, 8, {}},
      {"given, 1 a second", false, {"--fps", "1", "--seed", "5", "--frames", "3"}, 5, 3, {}},
      {"given, erased last", false, {"--fps", "4", "--seed", "5", "--frames", "8", "--keys", "8:s"}, 5, 8,
       {{8, 's'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XWindow window = c.root ? x_->Root() : x_->MakeWindow(800, 600);
    std::vector<std::string> args = c.root ? std::vector<std::string>{"--root"}
                                           : std::vector<std::string>{"--window-id", Hex(window)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome outcome = RunOnDisplay(server_.Name(), args)->Wait(kEndLimit);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    Engine e(c.seed);
    e.s.platform.screen.trace = nullptr;
    e.s.run.script = c.keys;
    e.s.run.frameLimit = c.frames;
    while (StepFrame(e.s) == StopReason::None) {
    }
    Shown shown = ReadScreen(x_->Capture(window));
    EXPECT_TRUE(shown.marginsBlack);
    EXPECT_TRUE(SameScreen(shown, e.s.platform.screen))
        << "the window shows frame " << MatchingFrame(shown, c.seed, static_cast<int32_t>(c.frames))
        << " (0: none of the run's)";
  }
}

// Every true-colour screen of 15 bits or more (VNC sessions often run at
// 16) shows the exact picture, in a given window and in the root window,
// through shared memory and through the connection; a 32-bit (ARGB) window
// gets nothing transparent, its margins opaque black. A screen of 8 bits
// is refused with one line.
TEST(GivenWindowDepths, TrueColourOfEveryDepthShowsTheExactPicture) {
  if (!XvfbServer::Installed()) {
    GTEST_SKIP() << Missing("Xvfb", "xvfb");
  }
  struct Case {
    const char* name;
    int screenDepth;
    int windowDepth;  // the given window's; 0: the screen's, and the root window too
    bool sharedMemory;
  };
  const Case cases[] = {
      {"15 bits", 15, 0, true},
      {"16 bits", 16, 0, true},
      {"16 bits, no MIT-SHM", 16, 0, false},
      {"30 bits", 30, 0, true},
      {"ARGB window", 24, 32, true},
      {"ARGB window, no MIT-SHM", 24, 32, false},
  };
  Engine e(5);
  e.s.platform.screen.trace = nullptr;
  e.s.run.frameLimit = 8;
  while (StepFrame(e.s) == StopReason::None) {
  }
  const std::vector<std::string> run = {"--seed", "5", "--frames", "8", "--fps", "60"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XvfbServer server;
    std::vector<std::string> more = {"-screen", "0", "1280x1024x" + std::to_string(c.screenDepth)};
    if (!c.sharedMemory) {
      more.insert(more.end(), {"-extension", "MIT-SHM"});
    }
    std::string error;
    ASSERT_TRUE(server.Start(error, more)) << error;
    XSession x(server.Name());
    ASSERT_TRUE(x.Connected());
    if (c.windowDepth == 0) {  // first: the window made next lies over it
      std::vector<std::string> args = {"--root"};
      args.insert(args.end(), run.begin(), run.end());
      Outcome outcome = RunOnDisplay(server.Name(), args)->Wait(kEndLimit);
      ASSERT_EQ(outcome.status, 0) << outcome.err;
      XSession::Picture picture = x.Capture(x.Root());
      EXPECT_EQ(picture.width, 1280);
      EXPECT_TRUE(SameScreen(ReadScreen(picture), e.s.platform.screen)) << "the root window";
      EXPECT_TRUE(ReadScreen(picture).marginsBlack);
    }
    XWindow given =
        c.windowDepth == 0 ? x.MakeWindow(800, 600) : x.MakeWindowOfDepth(800, 600, c.windowDepth);
    ASSERT_NE(given, 0u) << "no visual of depth " << c.windowDepth;
    std::vector<std::string> args = {"--window-id", Hex(given)};
    args.insert(args.end(), run.begin(), run.end());
    Outcome outcome = RunOnDisplay(server.Name(), args)->Wait(kEndLimit);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    XSession::Picture picture = x.Capture(given);
    Shown shown = ReadScreen(picture);
    EXPECT_TRUE(SameScreen(shown, e.s.platform.screen)) << "the given window";
    EXPECT_TRUE(shown.marginsBlack);
    EXPECT_EQ(picture.translucent, 0) << "transparent under a compositor";
  }
  XvfbServer eightBits;
  std::string error;
  ASSERT_TRUE(eightBits.Start(error, {"-screen", "0", "1280x1024x8"})) << error;
  std::vector<std::string> args = {"--root"};
  args.insert(args.end(), run.begin(), run.end());
  Outcome outcome = RunOnDisplay(eightBits.Name(), args)->Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("is not true colour of 15 bits or more"), std::string::npos) << outcome.err;
}

TEST_F(WindowTest, NoSuchWindowIsOneLineAndStatusOne) {
  std::unique_ptr<ChildProcess> program =
      RunOnDisplay(server_.Name(), {"--window-id", "0x7ffffff0", "--frames", "5"});
  Outcome outcome = program->Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_NE(outcome.err.find("0x7ffffff0"), std::string::npos) << outcome.err;
}

}  // namespace
