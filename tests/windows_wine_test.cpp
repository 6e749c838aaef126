// The Windows build's window and screensaver under Wine, on a private
// Xvfb: the picture each shows, read back from the X server, is exactly a
// frame of its seed; Esc, a move of the mouse and the end of the preview's
// window end them. Wine shows no child window of one process inside
// another's window, so the preview's picture is read from a host window of
// the test's own helper (preview_host.exe), which runs the preview's code.
#include <sys/stat.h>

#include <regex>

#include "run_program.h"
#include "window/screen_match.h"
#include "window/window_fixture.h"

namespace {

constexpr milliseconds kWineOpenLimit{60000};  // a first start in a prefix takes a while

bool Exists(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0;
}

std::string WindowsFile(const char* name) { return std::string(PARTICLES_WINDOWS_BUILD) + "/" + name; }

class WineTest : public ::testing::Test {
 protected:
  // The X screen the test runs on.
  virtual const char* ScreenSize() const { return "1920x1200x24"; }

  void SetUp() override {
    if (!XvfbServer::Installed() || !Exists(WINE64)) {
      GTEST_SKIP() << "Xvfb or wine64 is not installed (Debian packages xvfb, wine64)";
    }
    for (const char* name : {"particles.exe", "particles.scr", "preview_host.exe"}) {
      if (!Exists(WindowsFile(name))) {
        GTEST_SKIP() << WindowsFile(name) << " is not built (cmake --build --preset windows)";
      }
    }
    std::string error;
    ASSERT_TRUE(server_.Start(error, ScreenSize())) << error;
    x_ = std::make_unique<XSession>(server_.Name());
    ASSERT_TRUE(x_->Connected());
  }

  // Each test's Wine programs end with it, so the next test's start on
  // its own X server.
  void TearDown() override {
    programs_.clear();
    std::string out;
    HelperProcess::Run({{WINESERVER, "-k"}, Environment()}, out, 10);
  }

  static std::vector<std::string> Environment() {
    return {std::string("WINEPREFIX=") + WINE_PREFIX, "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml="};
  }

  WindowProgram& Start(std::vector<std::string> command) {
    command.insert(command.begin(), WINE64);
    programs_.push_back(std::make_unique<WindowProgram>(server_.Name(), command, Environment()));
    return *programs_.back();
  }

  // Runs a Windows console command (reg) to its end; its status.
  int Run(std::vector<std::string> command) {
    command.insert(command.begin(), WINE64);
    std::vector<std::string> environment = Environment();
    environment.push_back("DISPLAY=" + server_.Name());
    std::string out;
    return HelperProcess::Run({command, environment}, out, 60);
  }

  XvfbServer server_;
  std::unique_ptr<XSession> x_;
  std::vector<std::unique_ptr<WindowProgram>> programs_;
};

class WineScreensaverTest : public WineTest {
 protected:
  const char* ScreenSize() const override { return "1280x1024x24"; }
};

// Polls the picture until it is one of the first `frames` frames of the
// run (the window may show black at first), within the open limit.
int32_t FrameShown(XSession& x, XWindow window, WindowProgram& program, uint32_t seed,
                   const StartEffects& effects, const PictureRect* place = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + kWineOpenLimit;
  do {
    XSession::Picture picture = CaptureStopped(x, window, program);
    Shown shown = place != nullptr ? ReadScreen(picture, *place) : ReadScreen(picture);
    if (shown.marginsBlack) {
      if (int32_t frame = MatchingFrame(shown, seed, 3000, effects); frame > 1) {
        return frame;
      }
    }
    Pause(200);
  } while (std::chrono::steady_clock::now() < deadline && program.Running());
  return 0;
}

}  // namespace

TEST_F(WineTest, TheWindowShowsExactlyAFrameOfItsSeedAndEscEndsIt) {
  WindowProgram& program = Start({WindowsFile("particles.exe"), "--seed", "5", "--fps", "30",
                                  "--effects", "sfa"});
  XWindow window = x_->FindWindow(kTitle, kWineOpenLimit);
  ASSERT_NE(window, 0u) << program.Wait(milliseconds(0)).err;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(x_->Size(window, width, height));
  EXPECT_EQ(width, 1280) << "opens at the largest whole scale with room for the frame";
  EXPECT_EQ(height, 960);
  EXPECT_GT(FrameShown(*x_, window, program, 5, {true, true, false, true}), 1)
      << "the window shows no frame of seed 5 with the fountains off";
  x_->Focus(window);
  Pause(300);
  x_->Type(XK_Escape);
  WindowProgram::Outcome outcome = program.Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(std::regex_match(outcome.out, std::regex("FPS: [0-9]+\r?\n"))) << outcome.out;
}

TEST_F(WineScreensaverTest, FullScreenAFrameOfTheRegistrySeedEndedByAMouseMove) {
  const char* key = "HKCU\\Software\\Particles";
  ASSERT_EQ(Run({"reg", "add", key, "/v", "Seed", "/t", "REG_DWORD", "/d", "9", "/f"}), 0);
  ASSERT_EQ(Run({"reg", "add", key, "/v", "Fps", "/t", "REG_DWORD", "/d", "30", "/f"}), 0);
  ASSERT_EQ(Run({"reg", "add", key, "/v", "Effects", "/t", "REG_SZ", "/d", "fu", "/f"}), 0);
  x_->MovePointer(600, 500);
  WindowProgram& program = Start({WindowsFile("particles.scr"), "/s"});
  ASSERT_NE(x_->FindWindow(kTitle, kWineOpenLimit), 0u) << program.Wait(milliseconds(0)).err;
  // The whole screen, the picture at twice its size between black bands.
  PictureRect place{0, 32, 1280, 960};
  EXPECT_GT(FrameShown(*x_, x_->Root(), program, 9, {false, true, true, false}, &place), 1)
      << "the screen shows no frame of seed 9 with only fireworks and fountains";
  EXPECT_TRUE(x_->PointerInvisible());
  EXPECT_TRUE(program.Running()) << "a pointer left where it was ends nothing";
  x_->MovePointer(700, 600);
  WindowProgram::Outcome outcome = program.Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}

TEST_F(WineTest, ThePreviewEndsWithinTwoSecondsOfItsWindow) {
  WindowProgram& host = Start({WindowsFile("preview_host.exe"), "host", "6"});
  XWindow hostWindow = x_->FindWindow("preview host", kWineOpenLimit);
  ASSERT_NE(hostWindow, 0u);
  // The host prints its window's handle, as Windows hands it over.
  std::string handle;
  auto deadline = std::chrono::steady_clock::now() + kWineOpenLimit;
  while (handle.empty() && std::chrono::steady_clock::now() < deadline) {
    handle = ProgramRun::Slurp(host.OutputPath());
    handle = handle.substr(0, handle.find_first_of("\r\n"));
    Pause(50);
  }
  ASSERT_FALSE(handle.empty());
  WindowProgram& preview = Start({WindowsFile("particles.scr"), "/p:" + handle});
  WindowProgram::Outcome hostEnd = host.Wait(kWineOpenLimit);
  ASSERT_EQ(hostEnd.status, 0);
  EXPECT_NE(hostEnd.out.find("gone"), std::string::npos);
  ASSERT_TRUE(preview.Running()) << "the preview ended before its window: "
                                 << preview.Wait(milliseconds(0)).err;
  WindowProgram::Outcome outcome = preview.Wait(milliseconds(2000));
  EXPECT_EQ(outcome.status, 0) << "the preview went on after its window was destroyed";
}

TEST_F(WineTest, ThePreviewShrinksThePictureKeepingEveryLitPixel) {
  WindowProgram& host = Start({WindowsFile("preview_host.exe"), "draw", "5", "320", "240"});
  XWindow window = x_->FindWindow("preview host", kWineOpenLimit);
  ASSERT_NE(window, 0u) << host.Wait(milliseconds(0)).err;
  PictureRect place = PlacePicture(320, 240);
  auto deadline = std::chrono::steady_clock::now() + kWineOpenLimit;
  int32_t frame = 0;
  while (frame <= 1 && std::chrono::steady_clock::now() < deadline && host.Running()) {
    XSession::Picture picture = CaptureStopped(*x_, window, host);
    ASSERT_EQ(picture.width, 320);
    frame = FindFrame(5, 3000, [&](const Screen& screen) { return ShrunkFrom(picture, place, screen); });
    Pause(200);
  }
  EXPECT_GT(frame, 1) << "the preview is no frame of seed 5, shrunk keeping its lit pixels";
  x_->Close(window);
  EXPECT_EQ(host.Wait(kEndLimit).status, 0) << "the preview did not end with its window";
}

// The settings dialog, used with the keyboard as a user would: what it
// saves is what the screensaver reads.
TEST_F(WineTest, TheSettingsDialogSavesWhatIsTypedIntoIt) {
  const char* key = "HKCU\\Software\\Particles";
  ASSERT_EQ(Run({"reg", "add", key, "/v", "Fps", "/t", "REG_DWORD", "/d", "45", "/f"}), 0);
  ASSERT_EQ(Run({"reg", "add", key, "/v", "Seed", "/t", "REG_DWORD", "/d", "123", "/f"}), 0);
  ASSERT_EQ(Run({"reg", "add", key, "/v", "Effects", "/t", "REG_SZ", "/d", "sfu", "/f"}), 0);
  WindowProgram& dialog = Start({WindowsFile("particles.scr"), "/c"});
  XWindow window = x_->FindWindow("Particles settings", kWineOpenLimit);
  ASSERT_NE(window, 0u) << dialog.Wait(milliseconds(0)).err;
  x_->Focus(window);
  Pause(500);
  // The frame rate's field has the keys, its text selected: 30 replaces
  // 45. Tab selects the seed, which Backspace empties; Tab again reaches
  // the snow's box, which Space unticks; Enter saves.
  for (XKeySym typed : {XK_3, XK_0, XK_Tab, XK_BackSpace, XK_Tab, XK_space, XK_Return}) {
    x_->Type(typed);
    Pause(100);
  }
  WindowProgram::Outcome outcome = dialog.Wait(kEndLimit);
  ASSERT_EQ(outcome.status, 0) << "the dialog did not close on Enter";
  std::vector<std::string> environment = Environment();
  std::string out;
  std::vector<std::string> command = {WINE64, "reg", "query", key};
  environment.push_back("DISPLAY=" + server_.Name());
  ASSERT_EQ(HelperProcess::Run({command, environment}, out, 60), 0);
  EXPECT_TRUE(std::regex_search(out, std::regex("Fps\\s+REG_DWORD\\s+0x1e\\b"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Effects\\s+REG_SZ\\s+fu\\b"))) << out;
  EXPECT_EQ(out.find("Seed"), std::string::npos) << "an empty seed keeps no value: " << out;
}
