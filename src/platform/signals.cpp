#include "platform/signals.h"

#include <csignal>
#include <initializer_list>

namespace {
// The one piece of state a signal handler may touch.
volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteStopSignal(int number) {
  if (pendingSignal == 0) {
    pendingSignal = number;
  }
}
}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(number, &action, nullptr);
  }
}

int PendingStopSignal() { return pendingSignal; }
