#pragma once
// A private headless sway for a test, the compositor a Wayland user has
// without a GPU: no XWayland, no input devices but the virtual keyboards
// wtype makes, screenshots by grim. sway refuses to run as root, so as
// root (in CI) it and everything run in it are nobody's, with a runtime
// folder of their own (mode 700) that holds the session's socket.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/x_session.h"

class SwaySession {
 public:
  SwaySession() = default;
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  // sway, swaymsg, grim and wtype are on the PATH; else what is missing.
  static bool Installed(std::string& missing);

  // Starts sway with one headless output of `mode` (WIDTHxHEIGHT) at
  // output scale `scale` and waits until it answers; false with `error`
  // set. The program's window floats, at the size it asks for, without a
  // border. sway draws with pixman, as it does without a GPU, so that the
  // compositor takes no GPU's buffers and OpenGL would be software.
  bool Start(std::string& error, const std::string& mode = "1280x1024", int scale = 1);

  // A child run in the session as its user, with only what a Wayland
  // session gives (WAYLAND_DISPLAY, XDG_RUNTIME_DIR, HOME; no DISPLAY).
  ChildSetup Setup(ChildSetup setup) const;
  // The program (a copy the session's user can run) with `args`.
  std::unique_ptr<ChildProcess> Run(std::vector<std::string> args) const;
  const std::string& Program() const { return program_; }
  // A folder of the session's user, for its files.
  const std::string& Folder() const { return folder_; }

  // swaymsg with `args`; what it printed, or "" when it failed.
  std::string Message(const std::vector<std::string>& args) const;
  // The program's window as sway has it (by its app id, "particles").
  struct View {
    bool found = false;
    int x = 0, y = 0, width = 0, height = 0;  // its content, in the output's layout
    bool fullScreen = false;
    std::string idleInhibitor;  // what the program asked for: "none", or "enabled"
  };
  View Window() const;
  // Waits until the window is mapped, or `limit` passes.
  bool WaitForWindow(std::chrono::milliseconds limit) const;

  // The whole output as grim takes it (in the output's own pixels), or an
  // empty picture.
  XSession::Picture Capture() const;
  // What the window shows (its part of Capture), or an empty picture.
  XSession::Picture CaptureWindow() const;
  // wtype with `args` (e.g. {"-k", "Escape"}); its exit status.
  int Type(const std::vector<std::string>& args) const;

  // The compositor killed with `signal`, and waited for.
  void Kill(int signal = 15);
  bool Running() const { return sway_ != nullptr; }

 private:
  std::string folder_;
  std::string runtime_;
  std::string program_;
  std::string socket_;  // WAYLAND_DISPLAY
  int scale_ = 1;  // the output's
  uid_t user_ = 0;
  gid_t group_ = 0;
  std::unique_ptr<ChildProcess> sway_;
};
