// The program as a hack of the real xscreensaver, on a private X server:
// listed in a .xscreensaver of its own, activated with xscreensaver-command,
// the screen grabbed must be exactly one frame of the seed's headless run,
// and deactivating must leave no process of the program behind.
// xscreensaver refuses to run as root, so as root (in CI) it runs as
// nobody, with a home of its own.
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "window/helper_process.h"
#include "window/screen_match.h"
#include "window/window_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSeed = 11;

// The running processes whose command line starts with `program`.
std::vector<pid_t> ProcessesOf(const std::string& program) {
  std::vector<pid_t> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string first;
    std::getline(cmdline, first, '\0');
    std::ifstream stat(entry.path() / "stat");
    std::string pid, command, state;
    stat >> pid >> command >> state;
    if (first == program && state != "Z") {
      found.push_back(std::stoi(name));
    }
  }
  return found;
}

class XScreenSaverTest : public WindowTest {
 protected:
  void SetUp() override {
    if (!HelperProcess::Installed("xscreensaver") ||
        !HelperProcess::Installed("xscreensaver-command")) {
      GTEST_SKIP() << "xscreensaver is not installed (Debian package xscreensaver)";
    }
    WindowTest::SetUp();
    char folder[] = "/tmp/xscreensaver_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    chmod(folder, 0755);  // the hack's user runs the program from here
    hack_ = folder_ + "/particles";
    fs::copy_file(PARTICLES_BINARY, hack_);
    chmod(hack_.c_str(), 0755);
    std::string home = folder_ + "/home";
    fs::create_directory(home);
    if (geteuid() == 0) {
      passwd* nobody = getpwnam("nobody");
      ASSERT_NE(nobody, nullptr) << "no user nobody to run xscreensaver as";
      setup_.user = nobody->pw_uid;
      setup_.group = nobody->pw_gid;
      ASSERT_EQ(chown(home.c_str(), setup_.user, setup_.group), 0);
    }
    std::ofstream(home + "/.xscreensaver")
        << "mode: one\nselected: 0\ntimeout: 1:00:00\nlock: False\nfade: False\n"
        << "unfade: False\nsplash: False\ndpmsEnabled: False\n"
        << "programs: " << hack_ << " --seed " << kSeed << " --fps 30 \\n\\\n";
    setup_.environment = {"DISPLAY=" + server_.Name(), "HOME=" + home};
  }

  void TearDown() override {
    saver_.Stop();
    if (!folder_.empty()) {
      fs::remove_all(folder_);
    }
  }

  // xscreensaver-command with one option; its exit status.
  int Command(const std::string& option) {
    HelperProcess::Setup command = setup_;
    command.argv = {"xscreensaver-command", option};
    std::string out;
    return HelperProcess::Run(command, out, 10);
  }

  HelperProcess::Setup setup_;
  HelperProcess saver_;
  std::string folder_;
  std::string hack_;
};

TEST_F(XScreenSaverTest, ShowsOneFrameOfTheSeedAndEndsWithTheSaver) {
  HelperProcess::Setup daemon = setup_;
  daemon.argv = {"xscreensaver", "-no-splash"};
  saver_.Start(daemon);
  // The daemon takes a moment to start; until it does, asking fails. It
  // is activated once only: an activation asked again could blank the
  // screen anew after the deactivation below.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Command("-time") != 0 && std::chrono::steady_clock::now() < deadline) {
    Pause(200);
  }
  ASSERT_EQ(Command("-activate"), 0) << "xscreensaver did not start";
  std::vector<pid_t> hacks;
  while (hacks.empty() && std::chrono::steady_clock::now() < deadline) {
    Pause(50);
    hacks = ProcessesOf(hack_);
  }
  ASSERT_EQ(hacks.size(), 1u) << "xscreensaver did not run the program";
  Pause(1500);
  kill(hacks[0], SIGSTOP);
  Pause(100);
  XSession::Picture screen = x_->Capture(x_->Root());
  kill(hacks[0], SIGCONT);
  ASSERT_EQ(screen.width, 1920);
  Shown shown = ReadScreen(screen);
  EXPECT_TRUE(shown.marginsBlack);
  EXPECT_GT(MatchingFrame(shown, kSeed, 400), 1)
      << "the screen shows no frame of seed " << kSeed << "'s headless run";

  ASSERT_EQ(Command("-deactivate"), 0);
  auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!ProcessesOf(hack_).empty() && std::chrono::steady_clock::now() < ended) {
    Pause(10);
  }
  EXPECT_TRUE(ProcessesOf(hack_).empty()) << "the program still runs 1 s after -deactivate";
}

}  // namespace
