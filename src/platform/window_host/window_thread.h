#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"

// The longest a windowing system may take to let a window open, the GL
// driver's start included, before the run gives up on it; the environment's
// PARTICLES_OPENING_LIMIT (whole seconds, 1 to 3600) sets another.
inline constexpr std::chrono::seconds kOpeningLimit{10};
inline constexpr const char* kOpeningLimitVariable = "PARTICLES_OPENING_LIMIT";

// kOpeningLimit, or the seconds kOpeningLimitVariable gives where it is a
// whole number in range.
std::chrono::seconds OpeningLimit();
// The longest the end of a run waits for the window to close, and, once
// the connection is known lost, the shorter wait.
inline constexpr std::chrono::seconds kClosingLimit{1};
inline constexpr std::chrono::milliseconds kClosingLimitAfterLoss{100};

// The window's own thread: the backend opens the window on it, takes its
// events and turns them into keys, and about 60 times a second shows the
// latest picture the frame loop gave it. Presenting can take milliseconds
// (a software GL, a remote X server, GDI), which the frame loop must never
// wait for; nor may the opening or the closing hold the run for good.
class WindowThread {
 public:
  WindowThread(std::shared_ptr<WindowLink> link, std::shared_ptr<WindowBackend> backend)
      : link_(std::move(link)), backend_(std::move(backend)) {}
  ~WindowThread();  // closes the window

  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // Opens the window on a new thread and waits until it is open, or says
  // why it is not: at most OpeningLimit(), and not past a stop signal.
  bool Start(std::string& why);

  // At the end of the run, before the window closes: gives the window's
  // thread the screen the run ended on, which it shows before it stops, so
  // that a window that stays (a given one, the root window) is left with
  // the last frame and never an earlier one. Waits for the thread to take
  // the picture before (a refresh or so), at most kClosingLimit. Does
  // nothing for a window that goes with the close.
  void HandOverLast(const Screen& screen);

  // The frame loop gave the link a picture: tells the backend.
  void PictureGiven() { backend_->PictureGiven(); }

 private:
  std::shared_ptr<WindowLink> link_;  // the thread holds both too
  std::shared_ptr<WindowBackend> backend_;
  std::thread thread_;
};
