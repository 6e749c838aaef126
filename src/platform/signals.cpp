/*
 * Turns the stop signals into a number that the main loop can poll, and lets the process die by
 * that signal at the end. The handlers are installed first and PendingStopSignal polled;
 * RestoreStopSignals and a last poll come before DieBySignal. The handler, the poll and the sleep
 * share only pendingSignal, which is never reset.
 */
#include "platform/signals.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <initializer_list>

namespace {
// The one piece of state a signal handler may touch.
volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteStopSignal(int number) {
  // The first signal wins: a SIGTERM after a noted SIGINT leaves SIGINT as the number to die by.
  if (pendingSignal == 0) {
    pendingSignal = number;
  }
}
}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous {};
    sigaction(number, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) {
      sigaction(number, &action, nullptr);
    }
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

int PendingStopSignal() { return pendingSignal; }

void RestoreStopSignals() {
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    sigaction(number, nullptr, &current);
    if (current.sa_handler == NoteStopSignal) {
      sigaction(number, &byDefault, nullptr);
    }
  }
}

void DieBySignal(int number) {
  if (number == SIGQUIT) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(number, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  // Raising a blocked signal would only leave it pending and return.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
  _exit(128 + number);  // not reached: the default action of each ends the process
}

void BlockSignalsOnThisThread() {
  sigset_t all;
  sigfillset(&all);
  // POSIX leaves the result undefined when a blocked fault is raised by the thread's own
  // instruction.
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) {
    sigdelset(&all, fault);
  }
  pthread_sigmask(SIG_SETMASK, &all, nullptr);
}

void SleepUnlessStopped(uint64_t dueNanoseconds) {
  timespec until{static_cast<time_t>(dueNanoseconds / 1000000000u),
                 static_cast<long>(dueNanoseconds % 1000000000u)};
  // The deadline is absolute, so starting again after some other signal does not lengthen the
  // sleep.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    if (PendingStopSignal() != 0) {
      return;
    }
  }
}
