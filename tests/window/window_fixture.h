#pragma once
// A private X server for a test, the program run on it, and the picture
// its window shows read back while the program is held still.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "window/helper_process.h"
#include "window/program_run.h"
#include "window/x_session.h"
#include "window/xvfb_server.h"

using std::chrono::milliseconds;  // a header for tests only

inline constexpr milliseconds kOpenLimit{15000};  // generous: sanitizer builds start slowly
inline constexpr milliseconds kEndLimit{5000};
inline constexpr char kTitle[] = "particles";

inline void Pause(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

// A private X server with the program's window open on it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbServer::Installed()) {
      GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    }
    std::string error;
    ASSERT_TRUE(server_.Start(error)) << error;
    x_ = std::make_unique<XSession>(server_.Name());
    ASSERT_TRUE(x_->Connected()) << "cannot connect to the X server " << server_.Name();
  }

  // Starts the program and waits for its window.
  void Launch(std::vector<std::string> args) {
    program_ = std::make_unique<WindowProgram>(server_.Name(), args);
    window_ = x_->FindWindow(kTitle, kOpenLimit);
    ASSERT_NE(window_, 0u) << "no window titled \"" << kTitle << "\" appeared: "
                           << program_->Wait(milliseconds(0)).err;
    x_->Focus(window_);
    Pause(300);  // the focus reaches the window before the first key
  }

  // Full screen is the window manager's to give: a desktop has one.
  void StartWindowManager() {
    if (!HelperProcess::Installed("openbox")) {
      GTEST_SKIP() << "openbox is not installed (Debian package openbox)";
    }
    windowManager_.Start({{"openbox", "--sm-disable"}, {"DISPLAY=" + server_.Name()}});
    auto deadline = std::chrono::steady_clock::now() + kOpenLimit;
    while (!x_->WindowManagerRunning() && std::chrono::steady_clock::now() < deadline) {
      Pause(20);
    }
    ASSERT_TRUE(x_->WindowManagerRunning()) << "openbox did not start";
  }

  WindowProgram::Outcome TypeEsc() {
    x_->Type(XK_Escape);
    return program_->Wait(kEndLimit);
  }

  XvfbServer server_;
  std::unique_ptr<XSession> x_;
  HelperProcess windowManager_;
  std::unique_ptr<WindowProgram> program_;
  XWindow window_ = 0;
};

// Holds the program still while its picture is read, so the picture
// cannot change under the reading.
inline XSession::Picture CaptureStopped(XSession& x, XWindow window, WindowProgram& program) {
  kill(program.Pid(), SIGSTOP);
  Pause(100);  // a present already sent reaches the server
  // On a loaded machine the server may still be busy with it: the picture
  // counts once it holds still.
  XSession::Picture picture = x.Capture(window);
  for (int tries = 0; tries < 20; ++tries) {
    Pause(50);
    XSession::Picture again = x.Capture(window);
    if (again == picture) {
      break;
    }
    picture = std::move(again);
  }
  kill(program.Pid(), SIGCONT);
  return picture;
}

