#include "platform/window/window_thread.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <initializer_list>

#include "platform/parse_number.h"
#include "platform/signals.h"
#include "platform/ticks.h"
#include "platform/window/given_window_backend.h"
#include "platform/window/sdl_window.h"
#include "platform/window/x_connection.h"

namespace {

using Status = WindowLink::Status;

void Report(WindowLink& link, Status status) {
  link.status.store(status, std::memory_order_release);
  link.status.notify_all();
}

// Events are taken as they come; in between, the thread sleeps until the
// next refresh, when it shows the latest picture.
void RunWindow(WindowLink& link, WindowBackend& backend) {
  uint64_t period = backend.RefreshNanoseconds();
  uint64_t due = MonotonicNanoseconds();
  while (!link.stop.load(std::memory_order_acquire) && !backend.Lost()) {
    uint64_t now = MonotonicNanoseconds();
    if (now >= due) {
      backend.Refresh();
      // After a stall, start afresh from now rather than catch up.
      due = now - due >= period ? now + period : due + period;
      continue;
    }
    backend.WaitForEvents(static_cast<int>((due - now + 999999) / 1000000));
  }
}

void RunBackend(WindowLink& link, WindowBackend& backend) {
  std::string why;
  bool opened = backend.Open(why);
  if (opened) {
    Report(link, Status::kOpen);
    RunWindow(link, backend);
  }
  if (backend.Lost()) {
    // Nothing more may go to the dead connection, not even the closing.
    ReleaseLostXConnection();
    // A window that is not there says so from the opening already.
    if (opened || backend.LostReason() == kXConnectionLostReason) {
      why = std::string("cannot open the window: ") + backend.LostReason();
    }
    link.lostReason = backend.LostReason();
    link.asks.fetch_or(WindowLink::kLost, std::memory_order_release);
  } else {
    backend.Close();
  }
  if (!opened) {
    link.why = why;
    Report(link, Status::kFailed);
    return;
  }
  Report(link, Status::kFinished);
}

void WindowMain(std::shared_ptr<WindowLink> shared, DisplaySettings settings) {
  WindowLink& link = *shared;
  if (settings.windowId != 0 || settings.rootWindow) {
    GivenWindowBackend given(link, settings);
    RunBackend(link, given);
  } else {
    SdlWindow own(link, settings);
    RunBackend(link, own);
  }
}

// Signals are for the main thread, whose loop acts on them. With all of
// them blocked here (and in the threads SDL and GL start from here), a
// write to a dead X connection also fails with EPIPE instead of killing
// the process with SIGPIPE.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) {
      sigdelset(&all, fault);
    }
    pthread_sigmask(SIG_SETMASK, &all, &previous_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

std::string NoAnswerReason(std::chrono::seconds limit) {
  const char* display = std::getenv("DISPLAY");
  return std::string("cannot open the window: the X server") +
         (display != nullptr && *display != '\0' ? std::string(" of display ") + display : "") +
         " did not answer within " + std::to_string(limit.count()) + " s";
}

}  // namespace

std::chrono::seconds OpeningLimit() {
  const char* text = std::getenv(kOpeningLimitVariable);
  int64_t seconds = 0;
  if (text == nullptr || !ParseNumber<int64_t>(text, 1, 3600, seconds)) {
    return kOpeningLimit;
  }
  return std::chrono::seconds(seconds);
}

bool WindowThread::Start(std::string& why) {
  {
    SignalsBlocked blocked;  // the new thread inherits the mask
    thread_ = std::thread(WindowMain, link_, settings_);
  }
  // An X server can take the connection and then never answer (a dead
  // ssh forwarding, a stopped server): the window's thread then waits in
  // Xlib for good, and is left to it, while the run ends on a stop signal
  // or after the opening limit.
  using Clock = std::chrono::steady_clock;
  const std::chrono::seconds limit = OpeningLimit();
  auto deadline = Clock::now() + limit;
  while (link_->status.load(std::memory_order_acquire) == Status::kOpening) {
    if (PendingStopSignal() != 0 || Clock::now() >= deadline) {
      thread_.detach();
      why = PendingStopSignal() != 0 ? "stopped while the window opened" : NoAnswerReason(limit);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (link_->status.load(std::memory_order_acquire) == Status::kFailed) {
    thread_.join();
    why = link_->why;
    return false;
  }
  return true;
}

WindowThread::~WindowThread() {
  if (!thread_.joinable()) {
    return;
  }
  link_->stop.store(true, std::memory_order_release);
  // Closing takes a refresh or so. A connection lost while closing leaves
  // the thread parked for good; it holds its own share of the link, and
  // the process ends without it.
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::seconds(1);
  bool lostSeen = false;
  while (link_->status.load(std::memory_order_acquire) != Status::kFinished &&
         Clock::now() < deadline) {
    if (!lostSeen && XConnectionLost()) {
      lostSeen = true;
      deadline = std::min(deadline, Clock::now() + std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (link_->status.load(std::memory_order_acquire) == Status::kFinished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}
