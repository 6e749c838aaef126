#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/display.h"
#include "platform/window/window_link.h"

// The longest an X server may take to let a window open, the GL driver's
// start included, before the run gives up on it; the environment's
// PARTICLES_OPENING_LIMIT (whole seconds, 1 to 3600) sets another.
inline constexpr std::chrono::seconds kOpeningLimit{10};
inline constexpr const char* kOpeningLimitVariable = "PARTICLES_OPENING_LIMIT";

// kOpeningLimit, or the seconds kOpeningLimitVariable gives where it is a
// whole number in range.
std::chrono::seconds OpeningLimit();

// The window's own thread: it opens the window, takes its events and turns
// them into keys, and about 60 times a second shows the latest picture the
// frame loop gave it. Presenting can take milliseconds (a software GL, a
// remote X server), which the frame loop must never wait for.
class WindowThread {
 public:
  WindowThread(std::shared_ptr<WindowLink> link, const DisplaySettings& settings)
      : link_(std::move(link)), settings_(settings) {}
  ~WindowThread();  // closes the window

  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // Opens the window on a new thread and waits until it is open, or says
  // why it is not: at most OpeningLimit(), and not past a stop signal.
  bool Start(std::string& why);

 private:
  std::shared_ptr<WindowLink> link_;  // the thread holds it too
  DisplaySettings settings_;
  std::thread thread_;
};
