// The window display, tried as a user meets it: the program in a window on
// a private X server, its picture read back and compared with the
// in-memory screen of the same seed, keys typed through the server's own
// input path, the window resized and closed, the server killed.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "support/engine_fixture.h"
#include "platform/output/png_file.h"
#include "platform/window_host/window_picture.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/screen_match.h"
#include "support/window_fixture.h"

namespace {

TEST_F(WindowTest, ShowsTheHeadlessScreenOfTheSameSeed) {
  ASSERT_NO_FATAL_FAILURE(Launch({"--display", "window", "--seed", "7", "--fps", "20"}));
  XSession::Picture picture =
      CaptureWhen(*x_, window_, program_->Pid(), ShowsFrameOf(7, 1280, 960));
  // A 1920 x 1200 desktop has room for the picture at twice its size.
  ASSERT_EQ(picture.width, 1280);
  ASSERT_EQ(picture.height, 960);
  Shown shown = ReadScreen(picture);
  int32_t frame = MatchingFrame(shown, 7, 400);
  EXPECT_GT(frame, 1) << "the window shows no frame of seed 7's headless run";
  Outcome outcome = TypeEsc();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
}

// A GL driver is loaded into the process (Mesa's are in a dri/ folder).
bool LoadsAGlDriver(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/dri/") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Xvfb offers no direct rendering, so OpenGL there is Mesa's software
// renderer, and the window draws without it unless told to use it; either
// way it shows exactly one frame of the seed.
TEST_F(WindowTest, RendererChoiceShowsTheSameFrames) {
  struct Case {
    const char* renderer;
    bool opengl;
  };
  for (Case c : {Case{"auto", false}, Case{"software", false}, Case{"gpu", true}}) {
    SCOPED_TRACE(c.renderer);
    ASSERT_NO_FATAL_FAILURE(
        Launch({"--display", "window", "--renderer", c.renderer, "--seed", "9", "--fps", "20"}));
    EXPECT_EQ(LoadsAGlDriver(program_->Pid()), c.opengl);
    XSession::Picture picture = CaptureStopped(*x_, window_, program_->Pid());
    ASSERT_EQ(picture.width, 1280);
    ExpectAFrameOf(picture, 9);
    EXPECT_EQ(TypeEsc().status, 0);
  }
}

// The window carries the installed icon, at the sizes a panel and a
// window switcher use: the program's own picture, frame 77 of seed 1, the
// 16 x 16 square at (344, 340), each pixel a solid block.
TEST_F(WindowTest, CarriesTheProgramsIconAtEachSize) {
  ASSERT_NO_FATAL_FAILURE(Launch({"--display", "window", "--fps", "20"}));
  std::vector<unsigned long> icon = x_->Property(window_, "_NET_WM_ICON");
  Engine engine(1);
  engine.s.platform.screen.trace = nullptr;
  for (int frame = 0; frame < 77; ++frame) {
    StepFrame(engine.s);
  }
  std::vector<int> sizes;
  for (size_t at = 0; at + 2 <= icon.size();) {
    auto size = static_cast<int>(icon[at]);
    ASSERT_EQ(icon[at + 1], icon[at]) << "a square icon";
    ASSERT_LE(at + 2 + size * size, icon.size());
    int faults = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        uint8_t index = engine.Pixel(344 + x * 16 / size, 340 + y * 16 / size) & 0x0F;
        // Xlib gives the 32-bit items as longs, sign-extended.
        faults += (icon[at + 2 + y * size + x] & 0xFFFFFFFFu) != (0xFF000000u | kPaletteRgb[index]);
      }
    }
    EXPECT_EQ(faults, 0) << "the " << size << " px icon";
    sizes.push_back(size);
    at += 2 + static_cast<size_t>(size) * size;
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64}));
  EXPECT_EQ(TypeEsc().status, 0);
}

// Resized, the picture grows by whole factors, centred on black, and is
// still the same screen, each pixel a solid square.
TEST_F(WindowTest, ResizedWindowScalesByWholeFactorsOnBlack) {
  ASSERT_NO_FATAL_FAILURE(Launch({"--display", "window", "--seed", "3", "--fps", "20"}));
  x_->Resize(window_, 1300, 1000);
  XSession::Picture picture =
      CaptureWhen(*x_, window_, program_->Pid(), ShowsFrameOf(3, 1300, 1000));
  ASSERT_EQ(picture.width, 1300);
  ASSERT_EQ(picture.height, 1000);
  ASSERT_EQ(PlacePicture(1300, 1000), (PicturePlace{10, 20, 1280, 960}));
  Shown shown = ReadScreen(picture);
  EXPECT_TRUE(shown.marginsBlack);
  bool squaresSolid = true;
  for (int y = 0; y < 960 && squaresSolid; ++y) {
    for (int x = 0; x < 1280 && squaresSolid; ++x) {
      squaresSolid = picture.At(10 + x, 20 + y) == shown.rgb[(y / 2) * kScreenWidth + x / 2];
    }
  }
  EXPECT_TRUE(squaresSolid) << "a screen pixel is not shown as a solid 2 x 2 square";
  EXPECT_GT(MatchingFrame(shown, 3, 400), 1);
  EXPECT_EQ(TypeEsc().status, 0);
}

// Keys reach the program as a PC keyboard gives them; the saved run lists
// every key read, in order. Alt+Enter is the window's own.
TEST_F(WindowTest, KeysArriveAsPcKeyCodes) {
  std::string path = TemporaryFile("window_keys");
  ASSERT_NO_FATAL_FAILURE(
      Launch({"--display", "window", "--seed", "1", "--fps", "60", "--save-run", path}));
  struct Typed {
    XKeySym key;
    XKeySym modifier;  // 0 for none
  };
  const Typed kTyped[] = {
      {XK_s, 0},      {XK_s, XK_Shift_L}, {XK_Up, 0},  {XK_Down, 0},
      {XK_Left, 0},   {XK_Right, 0},      {XK_F1, 0},  {XK_F10, 0},
      {XK_Return, XK_Alt_L},  // full screen, not a key for the program
      {XK_Return, 0}, {XK_BackSpace, 0},  {XK_Tab, 0}, {XK_Home, 0},
      {XK_Delete, 0}, {XK_c, XK_Control_L},
  };
  for (const Typed& typed : kTyped) {
    if (typed.modifier != 0) {
      x_->Type(typed.key, {typed.modifier});
    } else {
      x_->Type(typed.key);
    }
    // Each key read, in frames of its own.
    ASSERT_TRUE(WaitForPictures(*x_, window_, 3));
  }
  Outcome outcome = TypeEsc();
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::string saved = FileText(path);
  unlink(path.c_str());
  size_t list = saved.find("--keys ");
  ASSERT_NE(list, std::string::npos) << saved;
  // The codes alone, without their frames.
  std::vector<int> codes;
  std::stringstream items(saved.substr(list + 7, saved.find_last_not_of('\n') - list - 6));
  std::string item;
  while (std::getline(items, item, ',')) {
    std::string key = item.substr(item.find(':') + 1);
    codes.push_back(key == "Esc" ? 27 : key[0] == '#' ? std::stoi(key.substr(1)) : key[0]);
  }
  EXPECT_EQ(codes, (std::vector<int>{'s', 'S', 0, 72, 0, 80, 0, 75, 0, 77, 0, 59, 0, 68, 13, 8, 9,
                                     0, 71, 0, 83, 3, 27}));
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunAsEscDoes) {
  ASSERT_NO_FATAL_FAILURE(Launch({"--display", "window", "--fps", "60"}));
  x_->Close(window_);
  Outcome outcome = program_->Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
}

// The X server killed mid-run: one line that says so, a failing status,
// and no hang. (How soon it ends is measured by bench/promptness.sh.)
TEST_F(WindowTest, LostXServerEndsTheRun) {
  for (const char* pace : {"60", "0"}) {
    SCOPED_TRACE(pace);  // the pace, or 0 for none
    std::vector<std::string> args = {"--display", "window"};
    if (std::string(pace) != "0") {
      args.insert(args.end(), {"--fps", pace});
    }
    ASSERT_NO_FATAL_FAILURE(Launch(args));
    x_.reset();
    server_.Kill(SIGKILL);
    Outcome outcome = program_->Wait(kEndLimit);
    ASSERT_FALSE(outcome.timedOut) << "still running on a lost X server";
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.err, "particles: the window is gone: the connection to the X server was lost\n");
    EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
    std::string error;
    ASSERT_TRUE(server_.Start(error)) << error;
    x_ = std::make_unique<XSession>(server_.Name());
    ASSERT_TRUE(x_->Connected());
  }
}

// The X server killed while the window is still being opened, at times
// spread over the making of its renderer (where the GL driver starts):
// each run ends as a lost display does, with one line and status 1, never
// a crash.
TEST_F(WindowTest, XServerKilledWhileTheWindowOpensIsALostDisplay) {
  x_.reset();
  server_.Kill();
  std::map<std::string, int> ends;  // how the runs ended, for the message
  int faults = 0;
  std::string firstFault;  // what the first faulty run wrote
  for (int run = 0; run < 30; ++run) {
    std::string error;
    ASSERT_TRUE(server_.Start(error)) << error;
    // The server goes once the program has made its window, while the
    // renderer is being made; not before it connects, when a test beside
    // this one could start a server of the same number for it to find.
    auto watcher = std::make_unique<XSession>(server_.Name());
    size_t before = watcher->WindowCount();
    std::unique_ptr<ChildProcess> program =
        RunOnDisplay(server_.Name(), {"--display", "window", "--fps", "60"});
    auto deadline = std::chrono::steady_clock::now() + kOpenLimit;
    while (watcher->WindowCount() == before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    watcher.reset();
    // Not a wait for anything: the moments of the kill, spread over the
    // making of the renderer.
    std::this_thread::sleep_for(milliseconds(run % 10 * 4));
    server_.Kill(SIGKILL);
    Outcome outcome = program->Wait(kEndLimit);
    bool oneLine = std::count(outcome.err.begin(), outcome.err.end(), '\n') == 1;
    bool fault = outcome.status != 1 || !oneLine;
    if (fault && faults == 0) {
      firstFault = outcome.err;
    }
    faults += fault;
    ++ends["status " + std::to_string(outcome.status) + (oneLine ? ", one line" : ", not one line")];
  }
  std::string tally;
  for (const auto& [end, count] : ends) {
    tally += end + ": " + std::to_string(count) + " runs; ";
  }
  EXPECT_EQ(faults, 0) << tally << "the first fault wrote:\n" << firstFault;
}

// A hundred thousand keys in one burst, five times over: the animation
// goes on, memory does not grow with every burst, and an Esc after the
// floods still ends the run at once.
TEST_F(WindowTest, KeyFloodKeepsMemoryBoundedAndEscStillEnds) {
  // In a sanitizer build freed blocks wait in a quarantine of 256 MiB
  // before they are used again, which would look like growth here.
  const char* options = std::getenv("ASAN_OPTIONS");
  std::string quarantine = std::string(options != nullptr ? options : "") + ":quarantine_size_mb=1";
  setenv("ASAN_OPTIONS", quarantine.c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(Launch({"--display", "window", "--fps", "240"}));
  std::vector<long> resident{program_->ResidentKiB()};
  for (int flood = 0; flood < 5; ++flood) {
    x_->Flood(XK_x, 100000);
    // Frames drawn after the flood: the window has read its events.
    ASSERT_TRUE(WaitForPictures(*x_, window_, 5)) << "the animation stopped";
    ASSERT_TRUE(program_->Running());
    resident.push_back(program_->ResidentKiB());
  }
  // Xlib's event queue keeps its high-water mark, which a loaded machine
  // may raise once or twice by a mebibyte or two; a program that kept the
  // keys' events would grow by some 19 MB (192 bytes each) at every burst.
  // So the median growth from one burst to the next must stay small, after
  // the first burst.
  std::vector<long> growth;
  for (size_t i = 2; i < resident.size(); ++i) {
    growth.push_back(resident[i] - resident[i - 1]);
  }
  std::sort(growth.begin(), growth.end());
  long median = (growth[1] + growth[2]) / 2;
  std::string seen;
  for (long kib : resident) {
    seen += std::to_string(kib) + " ";
  }
  EXPECT_LT(median, 4096) << "resident memory after each burst (KiB): " << seen;
  x_->Type(XK_Escape);
  // The Esc comes after the events of the floods still queued: a second on
  // an idle machine, more than a minute under the sanitizers with every
  // core busy. A program that had kept the keys would read them for half
  // an hour before it.
  Outcome outcome = program_->Wait(std::chrono::minutes(5));
  EXPECT_EQ(outcome.status, 0) << "Esc after the flood did not end the run";
  EXPECT_NE(outcome.out.find("FPS: "), std::string::npos);
}

TEST(WindowDisplayOpen, NoGraphicalSessionIsOneLineAndTheSpecifiedFailure) {
  std::unique_ptr<ChildProcess> program = RunOnDisplay("", {"--display", "window", "--frames", "5"});
  Outcome outcome = program->Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_NE(outcome.err.find("window"), std::string::npos) << outcome.err;
}

}  // namespace
