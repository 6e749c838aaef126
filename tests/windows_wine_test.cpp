// The Windows build's window and screensaver under Wine, on a private
// Xvfb: the picture each shows, read back from the X server, is exactly a
// frame of its seed; Esc, a move of the mouse and the end of the preview's
// window end them; the settings dialog saves what is typed into it. Wine
// shows no child window of one process inside another's window, so the
// preview's picture is read from a host window of the tests' own helper
// (preview_host.exe), which runs the preview's code in its own process.
#include <algorithm>
#include <iostream>
#include <cstring>
#include <regex>

#include "support/engine_fixture.h"
#include "support/screen_match.h"
#include "support/window_fixture.h"
#include "support/xephyr_server.h"

namespace {

std::string WindowsFile(const char* name) { return std::string(PARTICLES_WINDOWS_BUILD) + "/" + name; }

constexpr char kKey[] = "HKCU\\Software\\Particles";

class WineTest : public ::testing::Test {
 protected:
  // The X screen the test runs on, when not the usual 1920 x 1200 (a later
  // -screen takes the place of the first).
  virtual std::vector<std::string> ScreenOptions() const { return {}; }

  void SetUp() override {
    if (!XvfbServer::Installed()) {
      GTEST_SKIP() << Missing("Xvfb", "xvfb");
    }
    for (const char* name : {"particles.exe", "particles.scr", "preview_host.exe"}) {
      if (!FileExists(WindowsFile(name))) {
        GTEST_SKIP() << WindowsFile(name) << " is not built (cmake --build --preset windows)";
      }
    }
    std::string error;
    ASSERT_TRUE(StartServer(error)) << error;
    x_ = std::make_unique<XSession>(display_);
    ASSERT_TRUE(x_->Connected());
  }

  virtual bool StartServer(std::string& error) {
    bool started = server_.Start(error, ScreenOptions());
    display_ = server_.Name();
    return started;
  }

  // Each test's Wine programs end with it, and Wine's server too, so that
  // the next test's start afresh on their own X server.
  void TearDown() override {
    programs_.clear();
    Wine({WINESERVER, "-k"}).Wait();
  }

  // A Wine program on the test's X server.
  ChildSetup WineSetup(std::vector<std::string> args) const {
    return {.args = std::move(args),
            .program = WINE64,
            .env = {std::string("WINEPREFIX=") + WINE_PREFIX, "WINEDEBUG=-all",
                    "WINEDLLOVERRIDES=mscoree,mshtml=", "DISPLAY=" + display_}};
  }
  ChildProcess& Start(std::vector<std::string> args) {
    programs_.push_back(std::make_unique<ChildProcess>(WineSetup(std::move(args))));
    return *programs_.back();
  }
  ChildProcess Wine(std::vector<std::string> command) const {
    ChildSetup setup = WineSetup({command.begin() + 1, command.end()});
    setup.program = command[0];
    return ChildProcess(setup);
  }
  // A Windows console command (reg) run to its end.
  Outcome Run(std::vector<std::string> args) { return ChildProcess(WineSetup(std::move(args))).Wait(); }
  // The screensaver's settings in the registry, where its dialog keeps them.
  bool SaveSettings(int seed, int fps, const std::string& effects) {
    auto save = [&](const char* name, const char* type, const std::string& value) {
      return Run({"reg", "add", kKey, "/v", name, "/t", type, "/d", value, "/f"}).status == 0;
    };
    return save("Seed", "REG_DWORD", std::to_string(seed)) &&
           save("Fps", "REG_DWORD", std::to_string(fps)) && save("Effects", "REG_SZ", effects);
  }

  XvfbServer server_;
  std::string display_;  // the X server's, for DISPLAY
  std::unique_ptr<XSession> x_;
  std::vector<std::unique_ptr<ChildProcess>> programs_;
};

// Two monitors (Xephyr with Xinerama, see XephyrServer). Wine takes the
// monitors from RandR unless told otherwise, and Xephyr's RandR names one
// output; its Xinerama has both.
class WineTwoMonitorTest : public WineTest {
 protected:
  static constexpr char kX11Driver[] = "HKCU\\Software\\Wine\\X11 Driver";

  bool StartServer(std::string& error) override {
    bool started = xephyr_.Start(error);
    display_ = xephyr_.Name();
    return started;
  }
  void SetUp() override {
    if (!XephyrServer::Installed()) {
      GTEST_SKIP() << Missing("Xephyr", "xserver-xephyr");
    }
    WineTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    ASSERT_EQ(Run({"reg", "add", kX11Driver, "/v", "UseXRandR", "/t", "REG_SZ", "/d", "N", "/f"}).status, 0);
    Wine({WINESERVER, "-k"}).Wait();  // read afresh by the next start
  }
  // The prefix is shared with the other tests.
  void TearDown() override {
    Run({"reg", "delete", kX11Driver, "/v", "UseXRandR", "/f"});
    WineTest::TearDown();
    x_.reset();  // before Xephyr, a member of this class, ends
  }

  XephyrServer xephyr_;
};

class WineScreensaverTest : public WineTest {
 protected:
  std::vector<std::string> ScreenOptions() const override { return {"-screen", "0", "1280x1024x24"}; }
};

// The frame of `seed` the window shows, polled until it shows one (it may
// be black at first), or 0.
int32_t FrameShown(XSession& x, XWindow window, ChildProcess& program, uint32_t seed,
                   const StartEffects& effects, const PicturePlace* place = nullptr) {
  int32_t frame = 0;
  WaitUntil([&] {
    XSession::Picture picture = CaptureStopped(x, window, program.Pid());
    Shown shown = place != nullptr ? ReadScreen(picture, *place) : ReadScreen(picture);
    frame = shown.marginsBlack ? MatchingFrame(shown, seed, 3000, effects) : 0;
    return frame > 1 || !program.Running();
  }, kOpenLimit, milliseconds(200));
  return frame;
}

}  // namespace

TEST_F(WineTest, TheWindowShowsExactlyAFrameOfItsSeedAndEscEndsIt) {
  ChildProcess& program = Start({WindowsFile("particles.exe"), "--seed", "5", "--fps", "30",
                                 "--effects", "sfa"});
  XWindow window = x_->FindWindow(kTitle, kOpenLimit);
  ASSERT_NE(window, 0u) << program.Err();
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x_->Size(window, width, height));
  EXPECT_EQ(width, 1280) << "opens at the largest whole scale with room for the frame";
  EXPECT_EQ(height, 960);
  EXPECT_GT(FrameShown(*x_, window, program, 5, {true, true, false, true}), 1)
      << "the window shows no frame of seed 5 with the fountains off";
  x_->Focus(window);
  ASSERT_TRUE(WaitForPictures(*x_, window, 2));
  x_->Type(XK_Escape);
  Outcome outcome = program.Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(std::regex_match(outcome.out, std::regex("FPS: [0-9]+\r?\n"))) << outcome.out;
}

TEST_F(WineScreensaverTest, FullScreenAFrameOfTheRegistrySeedEndedByAMouseMove) {
  ASSERT_TRUE(SaveSettings(9, 30, "fu"));
  x_->MovePointer(600, 500);
  ChildProcess& program = Start({WindowsFile("particles.scr"), "/s"});
  ASSERT_NE(x_->FindWindow(kTitle, kOpenLimit), 0u) << program.Err();
  // The whole screen, the picture at twice its size between black bands.
  PicturePlace place{0, 32, 1280, 960};
  EXPECT_GT(FrameShown(*x_, x_->Root(), program, 9, {false, true, true, false}, &place), 1)
      << "the screen shows no frame of seed 9 with only fireworks and fountains";
  EXPECT_TRUE(x_->PointerInvisible());
  EXPECT_TRUE(program.Running()) << "a pointer left where it was ends nothing";
  x_->MovePointer(700, 600);
  Outcome outcome = program.Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}

// The screensaver covers the virtual screen, and every monitor shows the
// same frame whole: 2x on the 1920 x 1080 one, 1x on the 1024 x 768 one.
TEST_F(WineTwoMonitorTest, TheScreensaverShowsTheSameFrameWholeOnEveryMonitor) {
  ASSERT_TRUE(SaveSettings(7, 30, "sfua"));
  x_->MovePointer(900, 500);
  ChildProcess& program = Start({WindowsFile("particles.scr"), "/s"});
  ASSERT_NE(x_->FindWindow(kTitle, kOpenLimit), 0u) << program.Err();
  OnMonitors on;
  WaitUntil([&] {
    XSession::Picture screen = CaptureStopped(*x_, x_->Root(), program.Pid());
    on = FramesOnMonitors(screen, XephyrServer::Monitors(), 7, 3000);
    return SameFrameOnEvery(on) || !program.Running();
  }, kOpenLimit, milliseconds(200));
  EXPECT_TRUE(on.elsewhereBlack) << "something is lit where no monitor shows it";
  EXPECT_GT(on.frames[0], 1) << "the first monitor shows no frame of seed 7 placed whole";
  EXPECT_EQ(on.frames[1], on.frames[0]) << "the second monitor shows another picture";
  std::cout << DescribeMonitors(on, XephyrServer::Monitors());
  x_->MovePointer(2400, 400);  // on the other monitor
  Outcome outcome = program.Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}

// The host destroys its window once the preview's is in it, so the
// preview was running when its window went; how soon it ends after that is
// a figure for a benchmark, not a limit for a test on a busy machine.
TEST_F(WineTest, ThePreviewEndsWithItsWindow) {
  ChildProcess& host = Start({WindowsFile("preview_host.exe"), "host"});
  ASSERT_NE(x_->FindWindow("preview host", kOpenLimit), 0u) << host.Err();
  // The host prints its window's handle, as Windows hands it over.
  std::string handle;
  ASSERT_TRUE(WaitUntil([&] {
    handle = host.Out().substr(0, host.Out().find_first_of("\r\n"));
    return host.Out().find('\n') != std::string::npos;
  }, kOpenLimit));
  ChildProcess& preview = Start({WindowsFile("particles.scr"), "/p:" + handle});
  Outcome hostEnd = host.Wait(kOpenLimit);
  ASSERT_FALSE(hostEnd.timedOut) << "the preview's window never came into its host's: "
                                 << preview.Err();
  ASSERT_EQ(hostEnd.status, 0);
  EXPECT_TRUE(std::regex_search(hostEnd.out, std::regex("child\r?\ngone"))) << hostEnd.out;
  Outcome outcome = preview.Wait(kEndLimit);
  EXPECT_FALSE(outcome.timedOut) << "the preview went on after its window was destroyed";
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}

TEST_F(WineTest, ThePreviewShrinksThePictureKeepingEveryLitPixel) {
  ChildProcess& host = Start({WindowsFile("preview_host.exe"), "draw", "5", "320", "240"});
  XWindow window = x_->FindWindow("preview host", kOpenLimit);
  ASSERT_NE(window, 0u) << host.Err();
  PicturePlace place = PlacePicture(320, 240);
  int32_t frame = 0;
  WaitUntil([&] {
    XSession::Picture picture = CaptureStopped(*x_, window, host.Pid());
    frame = picture.width == 320 ? FindFrame(5, 3000, [&](const Screen& screen) {
      return ShrunkFrom(picture, place, screen);
    }) : 0;
    return frame > 1 || !host.Running();
  }, kOpenLimit, milliseconds(200));
  EXPECT_GT(frame, 1) << "the preview is no frame of seed 5, shrunk keeping its lit pixels";
  x_->Close(window);
  EXPECT_EQ(host.Wait(kEndLimit).status, 0) << "the preview did not end with its window";
}

// The settings dialog, used with the keyboard as a user would: what it
// saves is what the screensaver reads.
TEST_F(WineTest, TheSettingsDialogSavesWhatIsTypedIntoIt) {
  ASSERT_TRUE(SaveSettings(123, 45, "sfu"));
  ChildProcess& dialog = Start({WindowsFile("particles.scr"), "/c"});
  XWindow window = x_->FindWindow("Particles settings", kOpenLimit);
  ASSERT_NE(window, 0u) << dialog.Err();
  // The focus comes before the keys, in the order the server sends them.
  x_->Focus(window);
  // The frame rate's field has the keys, its text selected: 30 replaces
  // 45. Tab selects the seed, which Backspace empties; Tab again reaches
  // the snow's box, which Space unticks; Enter saves.
  for (XKeySym typed : {XK_3, XK_0, XK_Tab, XK_BackSpace, XK_Tab, XK_space, XK_Return}) {
    x_->Type(typed);
  }
  Outcome outcome = dialog.Wait(kEndLimit);
  ASSERT_EQ(outcome.status, 0) << "the dialog did not close on Enter";
  Outcome query = Run({"reg", "query", kKey});
  ASSERT_EQ(query.status, 0);
  EXPECT_TRUE(std::regex_search(query.out, std::regex("Fps\\s+REG_DWORD\\s+0x1e\\b"))) << query.out;
  EXPECT_TRUE(std::regex_search(query.out, std::regex("Effects\\s+REG_SZ\\s+fu\\b"))) << query.out;
  EXPECT_EQ(query.out.find("Seed"), std::string::npos) << "an empty seed keeps no value: " << query.out;
}

// A handle that names no window (a stale one, a mistake) shows the
// settings on their own, as /c with none does.
TEST_F(WineTest, TheSettingsShowOnTheirOwnForAHandleThatIsNoWindow) {
  for (std::vector<std::string> arguments : {std::vector<std::string>{"/c:5678"}, {"/c", "1"}}) {
    arguments.insert(arguments.begin(), WindowsFile("particles.scr"));
    ChildProcess& dialog = Start(arguments);
    XWindow window = x_->FindWindow("Particles settings", kOpenLimit);
    ASSERT_NE(window, 0u) << arguments[1] << ": no dialog; " << dialog.Err();
    x_->Focus(window);
    x_->Type(XK_Escape);
    EXPECT_EQ(dialog.Wait(kEndLimit).status, 0) << arguments[1];
  }
}

// Full screen from the start, the picture as large as the screen holds
// (2.5 times on 1920 x 1200), each screen pixel a solid block; Alt+Enter
// gives the window back at the size it opened at.
TEST_F(WineTest, FullScreenFitsThePictureAndAltEnterLeavesIt) {
  ChildProcess& program = Start({WindowsFile("particles.exe"), "--fullscreen", "--scale", "fit",
                                 "--seed", "8", "--fps", "30"});
  XWindow window = x_->FindWindow(kTitle, kOpenLimit);
  ASSERT_NE(window, 0u) << program.Err();
  int width = 0;
  int height = 0;
  ASSERT_TRUE(WaitUntil([&] { return x_->Size(window, width, height) && width == 1920; }, kOpenLimit));
  EXPECT_EQ(height, 1200);
  PicturePlace place = PlacePicture(1920, 1200, WindowScale::Fit);
  EXPECT_EQ(place, (PicturePlace{160, 0, 1600, 1200}));
  EXPECT_GT(FrameShown(*x_, window, program, 8, {}, &place), 1)
      << "full screen shows no frame of seed 8 at 2.5 times its size";
  x_->Focus(window);
  ASSERT_TRUE(WaitForPictures(*x_, window, 2));
  x_->Type(XK_Return, {XK_Alt_L});
  EXPECT_TRUE(WaitUntil([&] { return x_->Size(window, width, height) && width == 1280; }, kOpenLimit))
      << "still " << width << " x " << height;
  EXPECT_EQ(height, 960);
  x_->Type(XK_Escape);
  EXPECT_EQ(program.Wait(kEndLimit).status, 0);
}

// Both programs are GUI programs for Windows, so that started from
// Explorer or by the screensaver service no console window flashes up.
TEST(WindowsBuild, BothProgramsAreGuiProgramsSoNoConsoleFlashesUp) {
  for (const char* name : {"particles.exe", "particles.scr"}) {
    std::string image = FileText(WindowsFile(name));
    if (image.empty()) {
      GTEST_SKIP() << WindowsFile(name) << " is not built (cmake --build --preset windows)";
    }
    ASSERT_GT(image.size(), 0x40u);
    uint32_t header = 0;
    std::memcpy(&header, image.data() + 0x3C, sizeof header);  // where the PE header is
    ASSERT_LT(header + 4 + 20 + 70, image.size());
    ASSERT_EQ(image.compare(header, 4, std::string("PE\0\0", 4)), 0) << name;
    // The optional header's Subsystem, after the signature and the file header.
    uint16_t subsystem = 0;
    std::memcpy(&subsystem, image.data() + header + 4 + 20 + 68, sizeof subsystem);
    constexpr uint16_t kWindowsGui = 2;
    EXPECT_EQ(subsystem, kWindowsGui) << name;
  }
}

// A key typed into the window reaches the program as its character: the
// snow alone, switched off by "s", leaves its erase pass on the screen,
// still from then on, exactly as the run with "s" read in some frame.
TEST_F(WineTest, AKeyTypedIntoTheWindowTogglesItsEffect) {
  auto started = std::chrono::steady_clock::now();
  ChildProcess& program = Start({WindowsFile("particles.exe"), "--seed", "6", "--fps", "30",
                                 "--effects", "s"});
  XWindow window = x_->FindWindow(kTitle, kOpenLimit);
  ASSERT_NE(window, 0u) << program.Err();
  x_->Focus(window);
  // Some flakes have settled by then, so that the screen after the erase
  // pass tells in which frame the key was read.
  ASSERT_TRUE(WaitForPictures(*x_, window, 60)) << "the snow does not fall";
  x_->Type(XK_s);
  // With nothing on, the picture holds still on the screen of the run
  // with "s" read in some frame: looked at until it shows one. The frame
  // is sought no further than the program can have come by now, and no
  // earlier than the last frame of the snow still falling that it showed:
  // each frame sought is a run of its own from the start, too slow (in a
  // sanitizer build on a busy machine) to seek every one again at each
  // look, the more so as the program has run on meanwhile.
  int32_t frame = 0;
  int32_t before = 1;  // the key was read in this frame or later
  auto frameOfKey = [&](const Shown& shown) {
    auto elapsed = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() -
                                                            started);
    int32_t reachable =
        std::min<int32_t>(3000, 60 + static_cast<int32_t>(elapsed.count() * 30 / 1000));
    int32_t running = MatchingFrame(shown, 6, reachable, {true, false, false, false});
    if (running != 0) {  // the key not read yet
      before = std::max(before, running);
      return 0;
    }
    for (int32_t read = before; read <= reachable; ++read) {
      Engine engine(6, {true, false, false, false});
      engine.s.platform.screen.trace = nullptr;
      for (int32_t step = 0; step < read; ++step) {
        StepFrame(engine.s);
      }
      HandleKey(engine.s, 's');
      if (SameScreen(shown, engine.s.platform.screen)) {
        return read;
      }
    }
    return 0;
  };
  WaitUntil([&] {
    frame = frameOfKey(ReadScreen(x_->Capture(window)));
    return frame != 0;
  }, kOpenLimit);
  EXPECT_GE(frame, 30) << "the screen is no run of seed 6 with the snow switched off late";
  x_->Type(XK_Escape);
  EXPECT_EQ(program.Wait(kEndLimit).status, 0);
}
