/*
 * Starts a program as a foreground job on a new pseudo-terminal and drives it from the master
 * side. The constructor's child becomes the session leader, forks the program, sends its pid back
 * through a pipe, then waits and ends with the program's own exit code or signal. ReadAvailable
 * gathers what the program writes into output_, and the typing method and most waiting methods
 * call it in short turns, so that a full terminal buffer does not block the program. The slave end
 * stays open here until HangUp, which lets the modes and the unread input be asked for after the
 * program has ended.
 */
#include "support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative: poll takes a negative timeout as "wait for ever". Part milliseconds are dropped,
// so 0.7 ms left counts as 0.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// In the program, just before it starts: its own process group in the
// foreground, and stdin and stdout as the setup asks.
void EnterForeground(const PtySetup& setup, int capturedOut, int capturedErr) {
  // The shell makes the same call for this process. Whichever runs first, the group exists before
  // tcsetpgrp names it.
  setpgid(0, 0);
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  // The new group is still in the background, where tcsetpgrp raises SIGTTOU and would stop the
  // process. The old mask comes back afterwards because a signal mask survives exec.
  sigprocmask(SIG_BLOCK, &ttou, &before);
  // Stderr is still the terminal here, put there by login_tty; the dup2 of capturedErr below must
  // come later.
  tcsetpgrp(STDERR_FILENO, getpid());
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (!setup.stdinTerminal) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    close(null);
  }
  if (!setup.stdoutTerminal) {
    dup2(capturedOut, STDOUT_FILENO);
  }
  dup2(capturedErr, STDERR_FILENO);
  close(capturedOut);
  close(capturedErr);
}

// Read by the SIGHUP handler, so RunShell sets it before installing that handler.
volatile pid_t shellJob = 0;

// Only to the program while it is there: once reaped, its number may
// already be another process's, on a busy machine.
extern "C" void PassOnHangUp(int) {
  siginfo_t info{};
  // WNOWAIT leaves an ended program to be collected by RunShell's waitpid. With WNOHANG the call
  // also succeeds while the program runs; once it is reaped the call fails and no signal is sent.
  if (waitid(P_PID, shellJob, &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
    kill(shellJob, SIGHUP);
  }
}

// The shell: waits for the program and ends as it ended. Stops are the
// test's business, so it waits only for the end.
[[noreturn]] void RunShell(pid_t program, int pidWrite, bool passOnHangUp) {
  shellJob = program;
  // Set after the fork, so the program does not inherit these signal settings.
  signal(SIGHUP, passOnHangUp ? PassOnHangUp : SIG_IGN);
  signal(SIGTTOU, SIG_IGN);
  setpgid(program, program);
  (void)!write(pidWrite, &program, sizeof program);
  int status = 0;
  // Without the retry, an interrupted wait would leave status at 0, which reads as a normal exit
  // with code 0.
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  // The shell dies of the same signal, so that its own wait status tells how the program ended.
  // The signal needs its default action and must be unblocked to take effect: after SIGHUP, for
  // one, the handler set above would run instead. The zero core limit avoids a second core dump.
  if (WIFSIGNALED(status)) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(WTERMSIG(status), SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    kill(getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
}

}  // namespace

PtyChild::PtyChild(const PtySetup& setup) : stdoutTerminal_(setup.stdoutTerminal) {
  winsize size{static_cast<unsigned short>(setup.rows), static_cast<unsigned short>(setup.cols),
               static_cast<unsigned short>(setup.cols * setup.cellWidth),
               static_cast<unsigned short>(setup.rows * setup.cellHeight)};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // The program must not keep these ends after exec; the copies that login_tty makes on
  // descriptors 0 to 2 do not carry the flag.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  int pid[2];
  if (pipe2(pid, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // The child the runner starts becomes the shell, leading the terminal's
  // session; it forks the program, which the runner then starts.
  ChildSetup child{.args = setup.args, .program = setup.program, .env = setup.env, .onlyEnv = true};
  // Runs in the child before exec. It returns in the forked program, which goes on to be started,
  // while the shell stays in RunShell and never returns.
  child.prepare = [&setup, &pid, master = master_, slave = slave_] {
    // The captured stdout and stderr, before the terminal takes their place.
    int out = dup(STDOUT_FILENO);
    int err = dup(STDERR_FILENO);
    int terminal = dup(slave);
    // The test's own ends must not keep the terminal or the pipe open.
    close(master);
    close(slave);
    close(pid[0]);
    // login_tty: a new session with the terminal as its controlling one.
    if (login_tty(terminal) != 0) {
      _exit(125);
    }
    pid_t program = fork();
    if (program == 0) {
      close(pid[1]);
      EnterForeground(setup, out, err);
      return;
    }
    RunShell(program, pid[1], setup.shellPassesOnHangUp);
  };
  shell_ = std::make_unique<ChildProcess>(child);
  // With this copy closed, a shell that dies before writing the pid gives end of file below, and
  // not a read that blocks for ever.
  close(pid[1]);
  if (read(pid[0], &program_, sizeof program_) != sizeof program_) {
    program_ = -1;
  }
  close(pid[0]);
  // ReadAvailable and Type count on EAGAIN from here on instead of blocking.
  fcntl(master_, F_SETFL, O_NONBLOCK);
}

PtyChild::~PtyChild() {
  // The program goes first, which lets the waiting shell end too.
  if (shell_->Running() && program_ > 0) {
    kill(program_, SIGKILL);
  }
  shell_.reset();
  for (int fd : {master_, slave_}) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

void PtyChild::ReadAvailable(int timeoutMs) {
  if (!stdoutTerminal_) {
    std::string out = shell_->Out();
    // Out() gives the whole text so far, so outRead_ marks what was already taken: with 100 taken
    // and 130 there, the last 30 bytes are added.
    if (out.size() > outRead_) {
      output_.append(out, outRead_);
      outRead_ = out.size();
    }
  }
  // poll skips a negative descriptor, so after StopReading or a hang-up this is a plain sleep of
  // timeoutMs and callers' loops keep their pace.
  pollfd end{reading_ ? master_ : -1, POLLIN, 0};
  if (poll(&end, 1, timeoutMs) <= 0 || end.fd < 0) {
    return;
  }
  char buffer[65536];
  ssize_t got = read(master_, buffer, sizeof buffer);
  if (got > 0) {
    output_.append(buffer, static_cast<size_t>(got));
  } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
    // A hung-up master: stop watching it.
    close(master_);
    master_ = -1;
  }
}

size_t PtyChild::Pump(int ms) {
  size_t before = output_.size();
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  // Reads at least once, even when ms is 0.
  do {
    ReadAvailable(MillisecondsLeft(deadline));
  } while (MillisecondsLeft(deadline) > 0);
  return output_.size() - before;
}

void PtyChild::Type(std::string_view bytes) {
  // A program that stops reading must fail the test, not hang it.
  auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!bytes.empty() && master_ >= 0 && MillisecondsLeft(deadline) > 0) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      // The terminal takes no more for now. Reading its output may free a program that is blocked
      // on writing and so cannot read its input.
      ReadAvailable(1);
    }
  }
}

void PtyChild::Resize(int rows, int cols) { Resize(rows, cols, 0, 0); }

void PtyChild::Resize(int rows, int cols, int cellWidth, int cellHeight) {
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols),
               static_cast<unsigned short>(cols * cellWidth),
               static_cast<unsigned short>(rows * cellHeight)};
  ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyChild::Running() { return shell_->Running(); }

bool PtyChild::WaitForEnd(int ms) {
  return shell_->WaitForEnd(std::chrono::milliseconds(ms), [this] { ReadAvailable(5); });
}

void PtyChild::Signal(int number) { kill(program_, number); }

void PtyChild::HangUp() {
  close(master_);
  master_ = -1;
  close(slave_);
  slave_ = -1;
}

bool PtyChild::WaitFor(std::string_view text, size_t from, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  // Searches the whole output from `from` each time, so text that arrives split over two reads is
  // still found.
  while (output_.find(text, from) == std::string::npos) {
    if (MillisecondsLeft(deadline) == 0) {
      return false;
    }
    ReadAvailable(std::min(10, MillisecondsLeft(deadline)));
  }
  return true;
}

bool PtyChild::WaitForOutput(size_t from, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (output_.size() <= from) {
    if (MillisecondsLeft(deadline) == 0) {
      return false;
    }
    ReadAvailable(std::min(10, MillisecondsLeft(deadline)));
  }
  return true;
}

bool PtyChild::WaitForQuiet(int quietMs, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (MillisecondsLeft(deadline) > 0) {
    // A Pump begun before the deadline runs its full length: with quietMs 200 and ms 1000, one
    // begun at 950 ends near 1150 and may still return true.
    if (Pump(quietMs) == 0) {
      return true;
    }
  }
  return false;
}

bool PtyChild::WaitUntilRead(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  int waiting = 0;
  while (ioctl(slave_, TIOCINQ, &waiting) == 0 && waiting > 0) {
    if (MillisecondsLeft(deadline) == 0) {
      return false;
    }
    ReadAvailable(5);
  }
  return true;
}

bool PtyChild::WaitUntilUnreadFull(int ms) {
  int held = 0;
  int same = 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (same < 5 && MillisecondsLeft(deadline) > 0) {
    // Sleeps instead of calling ReadAvailable, which could empty the buffer being measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int now = 0;
    ioctl(master_, FIONREAD, &now);
    // The first look at a new amount just sets held, so success takes at least six looks, about
    // 600 ms. An empty buffer resets the count.
    same = now == held && now > 0 ? same + 1 : 0;
    held = now;
  }
  return same == 5;
}

bool PtyChild::WaitForState(char state, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  do {
    if (ProcessState(program_) == state) {
      return true;
    }
    ReadAvailable(5);
  } while (MillisecondsLeft(deadline) > 0);
  return false;
}

Outcome PtyChild::Wait(int ms) {
  bool ended = shell_->WaitForEnd(std::chrono::milliseconds(ms), [this] { ReadAvailable(5); });
  if (!ended) {
    // Kills the program and not the shell, which then reports the signal in the outcome.
    kill(program_, SIGKILL);
  }
  Outcome outcome = shell_->Wait();
  outcome.timedOut = !ended;
  // What the program wrote last is still in the terminal.
  size_t before;
  do {
    before = output_.size();
    ReadAvailable(20);
  } while (output_.size() != before);
  return outcome;
}

termios PtyChild::Modes() const {
  termios modes{};
  // After HangUp this fails, and the zeroed modes are returned.
  tcgetattr(slave_, &modes);
  return modes;
}

// Changes the terminal's modes and uses up its input: call Modes() first if the program's own
// modes matter, and expect nothing from a second call.
std::string PtyChild::UnreadInput() {
  termios modes = Modes();
  // With line editing on, a line typed without its newline could not be read. VMIN and VTIME at 0
  // make read return 0 on an empty queue, which ends the loop.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &modes);
  std::string unread;
  char buffer[4096];
  ssize_t got;
  while ((got = read(slave_, buffer, sizeof buffer)) > 0) {
    unread.append(buffer, static_cast<size_t>(got));
  }
  return unread;
}
