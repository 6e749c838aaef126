// The window display drawing into a window it is handed, as xscreensaver
// hands one to its hacks: the picture follows the window's size, a small
// preview keeps every lit pixel, the window is left as it was found, and
// its end (destroyed by another program) ends the run cleanly.
#include <fstream>
#include <sstream>

#include "platform/output/png_file.h"
#include "platform/window/window_picture.h"
#include "window/screen_match.h"
#include "window/window_fixture.h"

namespace {

std::string Hex(XWindow window) {
  std::ostringstream text;
  text << "0x" << std::hex << window;
  return text.str();
}

// The shrunk picture stands for this screen: each lit screen pixel shows
// lit in the drawn pixel whose block holds it, and each drawn pixel shows
// the colour of a pixel in its block (black only where the block is).
bool ShrunkFrom(const XSession::Picture& picture, const PictureRect& place, const Screen& screen) {
  for (int dy = 0; dy < place.height; ++dy) {
    for (int dx = 0; dx < place.width; ++dx) {
      int x0 = dx * kScreenWidth / place.width;
      int x1 = std::max(x0 + 1, (dx + 1) * kScreenWidth / place.width);
      int y0 = dy * kScreenHeight / place.height;
      int y1 = std::max(y0 + 1, (dy + 1) * kScreenHeight / place.height);
      uint32_t drawn = picture.At(place.x + dx, place.y + dy);
      bool anyLit = false;
      bool colourFound = false;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          uint8_t index = screen.pixels[y][x] & 0x0F;
          anyLit = anyLit || index != 0;
          colourFound = colourFound || (index != 0 && kPaletteRgb[index] == drawn);
        }
      }
      if (anyLit ? !colourFound : drawn != 0) {
        return false;
      }
    }
  }
  return true;
}

TEST_F(WindowTest, PreviewWindowKeepsEveryLitPixelAndFollowsItsSize) {
  XWindow given = x_->MakeWindow(320, 240);
  program_ = std::make_unique<WindowProgram>(
      server_.Name(), std::vector<std::string>{"--window-id", Hex(given), "--seed", "5", "--fps", "20"});
  Pause(1500);
  XSession::Picture small = CaptureStopped(*x_, given, *program_);
  ASSERT_EQ(small.width, 320) << "the program resized a window it did not make";
  ASSERT_EQ(small.height, 240);
  PictureRect place = PlacePicture(320, 240);
  int32_t frame = FindFrame(5, 400, [&](const Screen& screen) { return ShrunkFrom(small, place, screen); });
  EXPECT_GT(frame, 1) << "the preview is no frame of seed 5, shrunk keeping its lit pixels";

  // The owner makes the window larger: the picture grows to fit it.
  x_->Resize(given, 1300, 1000);
  Pause(800);
  XSession::Picture large = CaptureStopped(*x_, given, *program_);
  ASSERT_EQ(large.width, 1300);
  Shown shown = ReadScreen(large);
  EXPECT_TRUE(shown.marginsBlack);
  EXPECT_GT(MatchingFrame(shown, 5, 400), frame);

  // Its keys are its owner's: Esc typed into it does not end the run.
  x_->Focus(given);
  x_->Type(XK_Escape);
  Pause(300);
  EXPECT_TRUE(program_->Running()) << "the program took a key from a window it did not make";
  kill(program_->Pid(), SIGTERM);
  WindowProgram::Outcome outcome = program_->Wait(kEndLimit);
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
    char folder[] = "/tmp/window_destroyed.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string recording = std::string(folder) + "/run.gif";
    std::vector<std::string> args = {"--fps", "60", "--record", recording};
    XWindow window = 0;
    if (given) {
      window = x_->MakeWindow(640, 480);
      args.insert(args.end(), {"--window-id", std::to_string(window)});
      program_ = std::make_unique<WindowProgram>(server_.Name(), args);
    } else {
      args.insert(args.end(), {"--display", "window"});
      Launch(args);
      window = window_;
    }
    Pause(700);
    x_->Destroy(window);
    WindowProgram::Outcome outcome = program_->Wait(milliseconds(3000));
    EXPECT_LT(outcome.took, milliseconds(1000));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "particles: the window is gone: another program destroyed it\n");
    EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
    std::ifstream gif(recording, std::ios::binary);
    std::string magic(6, '\0');
    gif.read(magic.data(), 6);
    EXPECT_EQ(magic, "GIF89a") << "no recording was written";
    unlink(recording.c_str());
    rmdir(folder);
  }
}

TEST_F(WindowTest, LostXServerEndsADrawingIntoAGivenWindowWithinASecond) {
  XWindow given = x_->MakeWindow(800, 600);
  program_ = std::make_unique<WindowProgram>(
      server_.Name(), std::vector<std::string>{"--window-id", Hex(given)});
  Pause(700);
  x_.reset();
  server_.Kill(SIGKILL);
  WindowProgram::Outcome outcome = program_->Wait(milliseconds(3000));
  EXPECT_LT(outcome.took, milliseconds(1000));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "particles: the window is gone: the connection to the X server was lost\n");
  EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
}

TEST_F(WindowTest, RootWindowShowsTheSameFrames) {
  program_ = std::make_unique<WindowProgram>(
      server_.Name(), std::vector<std::string>{"--root", "--seed", "6", "--fps", "20"});
  Pause(1500);
  XSession::Picture screen = CaptureStopped(*x_, x_->Root(), *program_);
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
  WindowProgram program(bare.Name(), {"--window-id", Hex(given), "--seed", "8", "--fps", "20"});
  Pause(1500);
  XSession::Picture picture = CaptureStopped(x, given, program);
  Shown shown = ReadScreen(picture);
  EXPECT_TRUE(shown.marginsBlack);
  EXPECT_GT(MatchingFrame(shown, 8, 400), 1);
  kill(program.Pid(), SIGTERM);
  WindowProgram::Outcome outcome = program.Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 143);
  EXPECT_EQ(outcome.err, "");
}

TEST_F(WindowTest, NoSuchWindowIsOneLineAndStatusOne) {
  WindowProgram program(server_.Name(), {"--window-id", "0x7ffffff0", "--frames", "5"});
  WindowProgram::Outcome outcome = program.Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_NE(outcome.err.find("0x7ffffff0"), std::string::npos) << outcome.err;
}

}  // namespace
