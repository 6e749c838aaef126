// The window display drawing into a window it is handed, as xscreensaver
// hands one to its hacks: the picture follows the window's size, a small
// preview keeps every lit pixel, the window is left as it was found, and
// its end (destroyed by another program) ends the run cleanly.
#include <fstream>
#include <sstream>

#include "platform/output/png_file.h"
#include "platform/window_host/window_picture.h"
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
  PictureRect place = PlacePicture(320, 240);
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
  kill(program_->Pid(), SIGTERM);
  Outcome outcome = program_->Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 143);
  EXPECT_EQ(outcome.err, "");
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
      Launch(args);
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
    ChildSetup setup{.args = {"--fps", "30"}, .env = {"DISPLAY=" + server_.Name()}};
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
  Shown shown = ReadScreen(screen);
  EXPECT_TRUE(shown.marginsBlack);
  EXPECT_GT(MatchingFrame(shown, 6, 400), 1);
  kill(program_->Pid(), SIGTERM);
  EXPECT_EQ(program_->Wait(kEndLimit).status, 143);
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
  Shown shown = ReadScreen(picture);
  EXPECT_TRUE(shown.marginsBlack);
  EXPECT_GT(MatchingFrame(shown, 8, 400), 1);
  kill(program->Pid(), SIGTERM);
  Outcome outcome = program->Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 143);
  EXPECT_EQ(outcome.err, "");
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
