#pragma once
// A private X server for a test, the program run on it, and the picture
// its window shows read back while the program is held still.
#include <sys/wait.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_host/window_thread.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/screen_match.h"
#include "support/wait.h"
#include "support/x_session.h"
#include "support/xvfb_server.h"

using std::chrono::milliseconds;  // a header for tests only

// Generous: a sanitizer build on a loaded machine starts and ends slowly.
inline constexpr milliseconds kOpenLimit{60000};
inline constexpr milliseconds kEndLimit{30000};
inline constexpr char kTitle[] = "particles";

// The program's own limit for opening a window, as generous as the tests'
// wait for it: on a loaded machine the compiled-in one can pass while a
// window manager that the test started is still getting ready.
inline std::string GenerousOpeningLimit() {
  return std::string(kOpeningLimitVariable) + "=" +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kOpenLimit).count());
}


// Waits until the window's picture has changed `count` times: the program
// has drawn that many new frames, and read its events in between. (A
// program that should not react to something has had its chance once it
// has drawn a few frames after it.)
inline bool WaitForPictures(XSession& x, XWindow window, int count,
                            milliseconds limit = kPatience) {
  XSession::Picture last = x.Capture(window);
  int changes = 0;
  return WaitUntil([&] {
    XSession::Picture now = x.Capture(window);
    // A window not yet there, or not yet readable, shows nothing: no change.
    if (now.width == 0) {
      return false;
    }
    if (now != last) {
      changes += last.width != 0;
      last = std::move(now);
    }
    return changes >= count;
  }, limit);
}

// The program run as a user would, on the X display `display`.
inline std::unique_ptr<ChildProcess> RunOnDisplay(const std::string& display,
                                                  std::vector<std::string> args) {
  return std::make_unique<ChildProcess>(
      ChildSetup{.args = std::move(args), .env = {"DISPLAY=" + display, GenerousOpeningLimit()}});
}

// A window manager, as a desktop has, on `display`; skips the test where
// openbox is not installed. Openbox announces itself before it is ready,
// and a window mapped in between is never mapped at all: its startup
// command says when it is.
inline void StartOpenbox(const std::string& display, XSession& x, std::unique_ptr<ChildProcess>& manager) {
  if (!OnPath("openbox")) {
    GTEST_SKIP() << Missing("openbox", "openbox");
  }
  std::string folder = TemporaryFolder("openbox");
  ASSERT_NE(folder, "");
  std::string ready = folder + "/ready";
  // Openbox splits the command as a shell would.
  manager = std::make_unique<ChildProcess>(
      ChildSetup{.args = {"--sm-disable", "--startup", "touch " + ShellQuoted(ready)}, .program = "openbox",
                 .env = {"DISPLAY=" + display}, .ownGroup = true, .keepOutput = false});
  ASSERT_TRUE(WaitUntil([&] { return FileExists(ready); }, kOpenLimit)) << "openbox did not start";
  ASSERT_TRUE(x.WindowManagerRunning()) << "openbox started without announcing itself";
}

// A private X server with the program's window open on it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbServer::Installed()) {
      GTEST_SKIP() << Missing("Xvfb", "xvfb");
    }
    std::string error;
    ASSERT_TRUE(server_.Start(error)) << error;
    x_ = std::make_unique<XSession>(server_.Name());
    ASSERT_TRUE(x_->Connected()) << "cannot connect to the X server " << server_.Name();
  }

  // Starts the program and waits for its window.
  void Launch(std::vector<std::string> args) {
    program_ = RunOnDisplay(server_.Name(), args);
    window_ = x_->FindWindow(kTitle, kOpenLimit);
    ASSERT_NE(window_, 0u) << "no window titled \"" << kTitle << "\" appeared: "
                           << program_->Wait(milliseconds(0)).err;
    x_->Focus(window_);
    // Drawing frames, it has read its events since the focus came.
    ASSERT_TRUE(WaitForPictures(*x_, window_, 2)) << "the window shows no animation";
  }

  // Full screen is the window manager's to give: a desktop has one.
  void StartWindowManager() { StartOpenbox(server_.Name(), *x_, windowManager_); }

  Outcome TypeEsc() {
    x_->Type(XK_Escape);
    return program_->Wait(kEndLimit);
  }

  XvfbServer server_;
  std::unique_ptr<XSession> x_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::unique_ptr<ChildProcess> program_;
  XWindow window_ = 0;
};

// Holds the program still while its picture is read, so the picture
// cannot change under the reading.
// Only a child not yet reaped is signalled: a reaped one's number may be
// another process's by now on a busy machine (another test's X server).
inline XSession::Picture CaptureStopped(XSession& x, XWindow window, pid_t program) {
  siginfo_t info{};
  if (waitid(P_PID, program, &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return x.Capture(window);
  }
  kill(program, SIGSTOP);
  EXPECT_TRUE(WaitUntil([&] { return ProcessState(program) == 'T'; })) << "it did not stop";
  // A present already sent may still be on its way to the server, or the
  // server busy with it on a loaded machine: the picture counts once it
  // holds still.
  XSession::Picture picture = x.Capture(window);
  WaitUntil([&] {
    XSession::Picture again = x.Capture(window);
    std::swap(again, picture);
    return again == picture;
  }, kPatience, milliseconds(50));
  kill(program, SIGCONT);
  return picture;
}

// Captures the window, held still each time, until the picture is `good`
// (a loaded machine may take a while to draw at a new size), or the
// patience runs out; gives the last picture, for the test to check.
inline XSession::Picture CaptureWhen(XSession& x, XWindow window, pid_t program,
                                     const std::function<bool(const XSession::Picture&)>& good) {
  XSession::Picture picture;
  WaitUntil([&] {
    picture = CaptureStopped(x, window, program);
    return good(picture);
  }, kPatience, milliseconds(100));
  return picture;
}

// The picture, placed as `scale` places it, shows a frame of `seed`'s
// headless run past the first, black around it.
inline void ExpectAFrameOf(const XSession::Picture& picture, uint32_t seed,
                           WindowScale scale = WindowScale::Integer) {
  Shown shown = ReadScreen(picture, PlacePicture(picture.width, picture.height, scale));
  EXPECT_TRUE(shown.marginsBlack) << "the picture is not black around the screen";
  EXPECT_GT(MatchingFrame(shown, seed, 400), 1) << "the picture is no frame of seed " << seed;
}

// SIGTERM, as a user's kill sends it: the run ends cleanly, saying
// nothing, and the program then dies by the signal (status 143).
inline void ExpectSigtermEndsIt(ChildProcess& program) {
  kill(program.Pid(), SIGTERM);
  Outcome outcome = program.Wait(kEndLimit);
  EXPECT_EQ(outcome.status, 128 + SIGTERM);
  EXPECT_EQ(outcome.err, "");
}

// A picture of `width` x `height` placed as `scale` places it, black
// around the screen, that shows a frame of `seed`'s headless run after
// frame `after`.
inline std::function<bool(const XSession::Picture&)> ShowsFrameOf(
    uint32_t seed, int width, int height, int32_t after = 1, WindowScale scale = WindowScale::Integer) {
  return [=](const XSession::Picture& picture) {
    if (picture.width != width || picture.height != height) {
      return false;
    }
    Shown shown = ReadScreen(picture, PlacePicture(width, height, scale));
    return shown.marginsBlack && MatchingFrame(shown, seed, 400) > after;
  };
}

