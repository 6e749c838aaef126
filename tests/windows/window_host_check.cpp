// A helper of the tests under Wine: the window host's bounds on Windows,
// with backends that hang as a window can hang in its windowing system:
//   window_host_check opening        Open never returns: the host gives up
//       at a stop signal (Ctrl+C, pressed by console_run once the opening
//       is under way) or at its opening limit, prints why and ends as the
//       program then does: by the signal, or with status 1;
//   window_host_check closing        Run never returns, deaf to Wake: the
//       host's closing gives up on it;
//   window_host_check closing-woken  Run ends when woken: the host's
//       closing waits for it.
// The closing cases print what became of the window and exit 0.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/signals.h"
#include "platform/window_host/window_backend.h"
#include "platform/window_host/window_link.h"
#include "platform/window_host/window_thread.h"

namespace {

enum class Hang { kOpening, kClosing, kNone };

class HangingBackend final : public WindowBackend {
 public:
  HangingBackend(Hang hang, std::shared_ptr<std::atomic<bool>> closed)
      : hang_(hang), closed_(std::move(closed)), woken_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  bool Open(std::string&) override {
    if (hang_ == Hang::kOpening) {
      OpeningUnderWay();
      WaitForSingleObject(woken_, INFINITE);  // never set
    }
    return true;
  }
  void Run(WindowLink&) override { WaitForSingleObject(woken_, INFINITE); }
  void Wake() override {
    if (hang_ == Hang::kNone) {
      SetEvent(woken_);
    }
  }
  void Close() override { closed_->store(true); }
  bool Lost() const override { return false; }
  const char* LostReason() const override { return ""; }
  bool ConnectionLost() const override { return false; }
  std::string Peer() const override { return "Windows"; }

 private:
  // console_run presses Ctrl+C once a file .particles-*.tmp with data in
  // it is in the current folder.
  static void OpeningUnderWay() {
    if (FILE* cue = std::fopen(".particles-opening.tmp", "wb")) {
      std::fputs("opening\n", cue);
      std::fclose(cue);
    }
  }

  Hang hang_;
  std::shared_ptr<std::atomic<bool>> closed_;
  HANDLE woken_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_host_check opening|closing|closing-woken\n");
    return 2;
  }
  Hang hang = std::strcmp(argv[1], "opening") == 0   ? Hang::kOpening
              : std::strcmp(argv[1], "closing") == 0 ? Hang::kClosing
                                                     : Hang::kNone;
  InstallStopSignalHandlers();
  auto closed = std::make_shared<std::atomic<bool>>(false);
  auto link = std::make_shared<WindowLink>();
  std::string why;
  {
    WindowThread thread(link, std::make_shared<HangingBackend>(hang, closed));
    if (!thread.Start(why)) {
      std::printf("%s\n", why.c_str());
      std::fflush(stdout);
      RestoreStopSignals();
      if (int number = PendingStopSignal(); number != 0) {
        DieBySignal(number);
      }
      return 1;
    }
  }
  std::printf("closed: %s\n", closed->load() ? "the window closed" : "the window's thread left to its hang");
  std::fflush(stdout);
  ExitProcess(0);  // not past the thread left behind
}
