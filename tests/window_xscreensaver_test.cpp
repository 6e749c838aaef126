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

#include "support/child_process.h"
#include "support/screen_match.h"
#include "support/window_fixture.h"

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
    if (!OnPath("xscreensaver") || !OnPath("xscreensaver-command")) {
      GTEST_SKIP() << Missing("xscreensaver", "xscreensaver");
    }
    WindowTest::SetUp();
    folder_ = TemporaryFolder("xscreensaver_test");
    ASSERT_NE(folder_, "");
    chmod(folder_.c_str(), 0755);  // the hack's user runs the program from here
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
    setup_.env = {"DISPLAY=" + server_.Name(), "HOME=" + home, GenerousOpeningLimit()};
  }

  void TearDown() override {
    if (saver_) {
      saver_->Stop();
    }
    if (!folder_.empty()) {
      fs::remove_all(folder_);
    }
  }

  // xscreensaver-command with one option; its exit status.
  int Command(const std::string& option) {
    ChildSetup command = setup_;
    command.program = "xscreensaver-command";
    command.args = {option};
    return RunChild(command, std::chrono::seconds(10)).status;
  }

  ChildSetup setup_{.ownGroup = true};
  std::unique_ptr<ChildProcess> saver_;
  std::string folder_;
  std::string hack_;
};

TEST_F(XScreenSaverTest, ShowsOneFrameOfTheSeedAndEndsWithTheSaver) {
  ChildSetup daemon = setup_;
  daemon.program = "xscreensaver";
  daemon.args = {"-no-splash"};
  daemon.keepOutput = false;
  saver_ = std::make_unique<ChildProcess>(daemon);
  // The daemon takes a moment to start; until it does, asking fails. It
  // is activated once only: an activation asked again could blank the
  // screen anew after the deactivation below.
  WaitUntil([&] { return Command("-time") == 0; }, kOpenLimit, milliseconds(200));
  ASSERT_EQ(Command("-activate"), 0) << "xscreensaver did not start";
  std::vector<pid_t> hacks;
  WaitUntil([&] { return !(hacks = ProcessesOf(hack_)).empty(); }, kOpenLimit);
  ASSERT_EQ(hacks.size(), 1u) << "xscreensaver did not run the program";
  XSession::Picture screen = CaptureWhen(*x_, x_->Root(), hacks[0], ShowsFrameOf(kSeed, 1920, 1200));
  ASSERT_EQ(screen.width, 1920);
  ExpectAFrameOf(screen, kSeed);

  ASSERT_EQ(Command("-deactivate"), 0);
  EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(hack_).empty(); }, kEndLimit))
      << "the program still runs after -deactivate";
}

}  // namespace
