#include "platform/window_host/window_thread.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/parse_number.h"
#include "platform/signals.h"

namespace {

using Status = WindowLink::Status;

void Report(WindowLink& link, Status status) {
  link.status.store(status, std::memory_order_release);
  link.status.notify_all();
}

void RunBackend(WindowLink& link, WindowBackend& backend) {
  std::string why;
  bool opened = backend.Open(why);
  if (opened) {
    Report(link, Status::kOpen);
    backend.Run(link);
  }
  if (backend.Lost()) {
    // Nothing more may go to the dead connection, not even the closing.
    backend.ReleaseAfterLoss();
    // A window that is not there says so from the opening already.
    if (opened || backend.ConnectionLost()) {
      why = std::string("cannot open the window: ") + backend.LostReason();
    }
    TellWindowLost(link, backend.LostReason());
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

void WindowMain(std::shared_ptr<WindowLink> link, std::shared_ptr<WindowBackend> backend) {
  BlockSignalsOnThisThread();
  RunBackend(*link, *backend);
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
  thread_ = std::thread(WindowMain, link_, backend_);
  // A windowing system can take the connection and then never answer (a
  // dead ssh forwarding, a stopped X server): the window's thread then
  // waits in its library for good, and is left to it, while the run ends
  // on a stop signal or after the opening limit.
  using Clock = std::chrono::steady_clock;
  const std::chrono::seconds limit = OpeningLimit();
  auto deadline = Clock::now() + limit;
  while (link_->status.load(std::memory_order_acquire) == Status::kOpening) {
    if (PendingStopSignal() != 0 || Clock::now() >= deadline) {
      thread_.detach();
      why = PendingStopSignal() != 0
                ? "stopped while the window opened"
                : "cannot open the window: " + backend_->Peer() + " did not answer within " +
                      std::to_string(limit.count()) + " s";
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

void WindowThread::HandOverLast(const Screen& screen) {
  // A window that goes with the close would only hold it up.
  if (!thread_.joinable() || !backend_->WindowStays()) {
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + kClosingLimit;
  // The loop owns the picture once the thread asks for one.
  while ((link_->asks.load(std::memory_order_acquire) & WindowLink::kWantPicture) == 0) {
    bool gone = (link_->asks.load(std::memory_order_acquire) & WindowLink::kLost) != 0 ||
                link_->status.load(std::memory_order_acquire) != Status::kOpen ||
                backend_->ConnectionLost();
    if (gone || Clock::now() >= deadline) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  GiveWindowPicture(*link_, screen);
}

WindowThread::~WindowThread() {
  if (!thread_.joinable()) {
    return;
  }
  link_->stop.store(true, std::memory_order_release);
  backend_->Wake();
  // Closing takes a refresh or so. A lost connection can leave the thread
  // parked for good where the loss met it: one that said so is not waited
  // for at all. It holds its own share of the link and the backend, and
  // the process ends without it.
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + kClosingLimit;
  bool lostSeen = false;
  while (link_->status.load(std::memory_order_acquire) != Status::kFinished &&
         !link_->parked.load(std::memory_order_acquire) && Clock::now() < deadline) {
    if (!lostSeen && backend_->ConnectionLost()) {
      lostSeen = true;
      deadline = std::min(deadline, Clock::now() + kClosingLimitAfterLoss);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (link_->status.load(std::memory_order_acquire) == Status::kFinished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}
