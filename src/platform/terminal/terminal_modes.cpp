#include "platform/terminal/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/terminal_writer.h"

namespace {

// What the signal handlers use: plain data, set before they are installed.
termios shellModes{};  // the terminal's modes before it was taken
int outputFlags = 0;   // stdout's file status flags before it was taken
char resetBytes[512];  // leave the alternate screen, show the cursor...
volatile std::sig_atomic_t resetLength = 0;
volatile std::sig_atomic_t continued = 0;  // SIGCONT came: take the terminal again
volatile std::sig_atomic_t stops = 0;      // Ctrl-Z so far
struct sigaction previousActions[NSIG];

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

extern "C" void OnCrash(int number) {
  int savedErrno = errno;
  GiveTerminalBack();
  // Whoever handled it before (the default action, a sanitizer) takes it
  // from here once this handler returns.
  sigaction(number, &previousActions[number], nullptr);
  raise(number);
  errno = savedErrno;
}

extern "C" void OnStop(int) {
  int savedErrno = errno;
  stops = stops + 1;
  // The modes in force, to be had again on fg: the program's, or the
  // quieter ones of the questions at start, whose answers must not echo.
  termios inForce{};
  bool noted = tcgetattr(STDIN_FILENO, &inForce) == 0;
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    GiveTerminalBack();
  }
  struct sigaction stop {}, ours{};
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t only{}, before{};
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, &before);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // Only in the foreground: a background job that set them would be
  // stopped again (SIGTTOU).
  if (noted && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &inForce);
  }
  continued = 1;
  errno = savedErrno;
}

extern "C" void OnContinue(int) { continued = 1; }

// A signal someone chose to ignore stays ignored.
void Catch(int number, void (*handler)(int)) {
  if (previousActions[number].sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

}  // namespace

bool TerminalUsable(std::string& why) {
  const char* term = std::getenv("TERM");
  if (!isatty(STDIN_FILENO)) {
    why = "stdin is not a terminal";
  } else if (!isatty(STDOUT_FILENO)) {
    why = "stdout is not a terminal";
  } else if (term == nullptr || *term == '\0') {
    why = "TERM is not set";
  } else if (std::strcmp(term, "dumb") == 0) {
    why = "TERM is dumb (the terminal cannot place the cursor)";
  } else if (tcgetattr(STDIN_FILENO, &shellModes) != 0) {
    why = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
  } else {
    outputFlags = fcntl(STDOUT_FILENO, F_GETFL);
    return true;
  }
  return false;
}

void SaveSignalActions() {
  for (int number : kCrashSignals) {
    sigaction(number, nullptr, &previousActions[number]);
  }
  for (int number : kJobSignals) {
    sigaction(number, nullptr, &previousActions[number]);
  }
}

void CatchSignals() {
  for (int number : kCrashSignals) {
    Catch(number, OnCrash);
  }
  Catch(SIGTSTP, OnStop);
  Catch(SIGCONT, OnContinue);
}

void RestoreSignalActions() {
  for (int number : kCrashSignals) {
    sigaction(number, &previousActions[number], nullptr);
  }
  for (int number : kJobSignals) {
    sigaction(number, &previousActions[number], nullptr);
  }
}

void SetResetBytes(const std::string& bytes) {
  // No handler may read the bytes half rewritten.
  sigset_t all{}, before{};
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  size_t length = std::min(bytes.size(), sizeof resetBytes);
  std::memcpy(resetBytes, bytes.data(), length);
  resetLength = static_cast<std::sig_atomic_t>(length);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void GiveTerminalBack() {
  fcntl(STDOUT_FILENO, F_SETFL, outputFlags);
  WriteWithin(resetBytes, static_cast<size_t>(resetLength), kLastBytesMs);
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
}

void RestoreShellModes() {
  fcntl(STDOUT_FILENO, F_SETFL, outputFlags);
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
}

void RestartOutput() {
  tcflush(STDOUT_FILENO, TCOFLUSH);
  tcflow(STDOUT_FILENO, TCOON);  // undoes a stop by tcflow only
  // The kernel starts output stopped by Ctrl-S when XON/XOFF is turned
  // off; the shell's modes put it back on.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_iflag & IXON) != 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
}

unsigned StopsSoFar() { return static_cast<unsigned>(stops); }

bool TakeContinued() {
  if (continued == 0) {
    return false;
  }
  continued = 0;
  return true;
}

// A hung-up terminal polls as HUP or ERR; a live one never does.
bool DisplayTerminalLost() {
  pollfd ends[2] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, POLLOUT, 0}};
  if (poll(ends, 2, 0) < 0) {
    return false;  // interrupted: look again next time
  }
  return ((ends[0].revents | ends[1].revents) & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
