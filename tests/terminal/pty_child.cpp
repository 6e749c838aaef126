#include "terminal/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll would take a negative time-out as "wait for ever". Less than a
// whole millisecond counts as 0.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The program gets the setup's variables and these few from the test's environment, nothing else,
// so that the machine's other settings do not change a run.
std::vector<std::string> ChildEnvironment(const PtySetup& setup) {
  std::vector<std::string> env = setup.env;
  for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) {
      env.push_back(std::string(name) + "=" + value);
    }
  }
  return env;
}

// The pointers lead into the strings themselves, so `strings` must stay alive and unchanged while
// they are in use. The closing null is what execve needs to find the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// The program, in the grandchild: its own process group in the foreground.
[[noreturn]] void ExecProgram(const PtySetup& setup, char** argv, char** envp, int outWrite,
                              int errWrite) {
  // The shell makes the same call in RunShell: whichever process runs first, the group exists
  // before it is needed.
  setpgid(0, 0);
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  // A process in a background group that calls tcsetpgrp is stopped by SIGTTOU unless it blocks
  // the signal. The old mask is put back afterwards because a blocked signal would stay blocked
  // through execve.
  sigprocmask(SIG_BLOCK, &ttou, &before);
  // Stderr is still the terminal here, so this must come before the dup2 that points it at the
  // pipe.
  tcsetpgrp(STDERR_FILENO, getpid());
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (!setup.stdinTerminal) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    close(null);
  }
  if (!setup.stdoutTerminal) {
    dup2(outWrite, STDOUT_FILENO);
  }
  // The copies dup2 makes stay open through execve, while the original pipe ends are closed by
  // O_CLOEXEC.
  dup2(errWrite, STDERR_FILENO);
  execve(PARTICLES_BINARY, argv, envp);
  _exit(127);
}

volatile pid_t shellJob = 0;

extern "C" void PassOnHangUp(int) { kill(shellJob, SIGHUP); }

// The shell: waits for the program and ends as it ended. Stops are the
// test's business, so it waits only for the end.
[[noreturn]] void RunShell(pid_t program, int pidWrite, bool passOnHangUp) {
  // Set before the handler is installed, which reads it. The signal settings below also come after
  // the fork, or the program would inherit the ignored ones through execve.
  shellJob = program;
  // As session leader the shell gets SIGHUP when the terminal hangs up. It must survive that to
  // report how the program ended.
  signal(SIGHUP, passOnHangUp ? PassOnHangUp : SIG_IGN);
  signal(SIGTTOU, SIG_IGN);
  setpgid(program, program);
  (void)!write(pidWrite, &program, sizeof program);
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  // The shell dies of the same signal, so that Wait sees a signal and not an exit status. The
  // default action and an open mask make sure it takes effect, and the core limit of 0 avoids a
  // second core file.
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

void MakePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
}

}  // namespace

PtyChild::PtyChild(const PtySetup& setup) {
  // The pixel fields are 16 bits wide: 80 columns of 819 pixels make 65520, just below the limit
  // of 65535.
  winsize size{static_cast<unsigned short>(setup.rows), static_cast<unsigned short>(setup.cols),
               static_cast<unsigned short>(setup.cols * setup.cellWidth),
               static_cast<unsigned short>(setup.rows * setup.cellHeight)};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  int out[2], err[2], pid[2];
  MakePipe(out);
  MakePipe(err);
  MakePipe(pid);
  std::vector<std::string> args = setup.args;
  args.insert(args.begin(), PARTICLES_BINARY);
  std::vector<std::string> env = ChildEnvironment(setup);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);

  shell_ = fork();
  if (shell_ == 0) {
    // login_tty: a new session with the terminal as its controlling one.
    // The test's own ends must not keep the terminal or the pipes open.
    int slave = dup(slave_);
    for (int fd : {master_, slave_, out[0], err[0], pid[0]}) {
      close(fd);
    }
    if (login_tty(slave) != 0) {
      _exit(125);
    }
    pid_t program = fork();
    if (program == 0) {
      ExecProgram(setup, argv.data(), envp.data(), out[1], err[1]);
    }
    close(out[1]);
    close(err[1]);
    RunShell(program, pid[1], setup.shellPassesOnHangUp);
  }
  close(out[1]);
  close(err[1]);
  close(pid[1]);
  outPipe_ = out[0];
  errPipe_ = err[0];
  // Blocks until the shell has written the pid. If the shell ends first, read returns 0, but only
  // because this process closed its own write end above.
  if (read(pid[0], &program_, sizeof program_) != sizeof program_) {
    program_ = -1;
  }
  close(pid[0]);
  // Neither writing to a full terminal nor reading an empty one may block the test.
  fcntl(master_, F_SETFL, O_NONBLOCK);
}

// Killing the program is enough: the shell then ends by itself and is reaped here. After Wait it
// has already been reaped.
PtyChild::~PtyChild() {
  if (!ended_) {
    if (program_ > 0) {
      kill(program_, SIGKILL);
    }
    waitpid(shell_, nullptr, 0);
  }
  for (int fd : {master_, slave_, outPipe_, errPipe_}) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

// Waits until something arrives or the time is up, then reads each ready end once, so callers loop
// to get more. poll skips negative descriptors, which is how closed ends, and the master while
// reading_ is false, are left out. An end that has only hung up is read too, since the read of 0
// bytes is what gets it closed.
void PtyChild::ReadAvailable(int timeoutMs) {
  pollfd ends[3] = {{reading_ ? master_ : -1, POLLIN, 0}, {outPipe_, POLLIN, 0}, {errPipe_, POLLIN, 0}};
  if (poll(ends, 3, timeoutMs) <= 0) {
    return;
  }
  char buffer[65536];
  for (int i = 0; i < 3; ++i) {
    if ((ends[i].revents & (POLLIN | POLLHUP)) == 0 || ends[i].fd < 0) {
      continue;
    }
    ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
    if (got > 0) {
      (i == 2 ? errors_ : output_).append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
      // An ended pipe or a hung-up master: stop watching it.
      if (i == 0) {
        close(master_);
        master_ = -1;
      } else if (i == 1) {
        close(outPipe_);
        outPipe_ = -1;
      } else {
        close(errPipe_);
        errPipe_ = -1;
      }
    }
  }
}

// Reads for the whole time, and once even when ms is 0. The result counts new output, not new
// errors.
size_t PtyChild::Pump(int ms) {
  size_t before = output_.size();
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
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
      // The terminal's input is full. The program may itself be stuck writing output, so taking
      // some of that can let it read on.
      ReadAvailable(1);
    }
  }
}

void PtyChild::Resize(int rows, int cols) { Resize(rows, cols, 0, 0); }

// Setting a new size makes the kernel send SIGWINCH to the foreground group, which is the
// program's. Cell sizes of 0 report the pixel size as unknown.
void PtyChild::Resize(int rows, int cols, int cellWidth, int cellHeight) {
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols),
               static_cast<unsigned short>(cols * cellWidth),
               static_cast<unsigned short>(rows * cellHeight)};
  ioctl(master_, TIOCSWINSZ, &size);
}

// WNOWAIT leaves an ended shell to be collected by Wait or the destructor. With WNOHANG, si_pid
// stays 0 while it has not ended; a stopped program still counts as running.
bool PtyChild::Running() {
  siginfo_t info{};
  return !ended_ && waitid(P_PID, static_cast<id_t>(shell_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

void PtyChild::Signal(int number) { kill(program_, number); }

// The shell closed its copy of the master, so closing this one hangs the terminal up. Modes and
// UnreadInput need slave_ and must be called before.
void PtyChild::HangUp() {
  close(master_);
  master_ = -1;
  close(slave_);
  slave_ = -1;
}

// Searches all output after `from` each time, so a text that arrives in two reads is still found.
bool PtyChild::WaitFor(std::string_view text, size_t from, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (output_.find(text, from) == std::string::npos) {
    if (MillisecondsLeft(deadline) == 0) {
      return false;
    }
    ReadAvailable(std::min(10, MillisecondsLeft(deadline)));
  }
  return true;
}

bool PtyChild::WaitForState(char state, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  std::string path = "/proc/" + std::to_string(program_) + "/stat";
  do {
    std::ifstream stat(path);
    std::string line;
    std::getline(stat, line);
    // pid (name) STATE ...: the name may hold spaces, so look after ')'.
    size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == state) {
      return true;
    }
    ReadAvailable(5);
  } while (MillisecondsLeft(deadline) > 0);
  return false;
}

PtyEnding PtyChild::Wait(int ms) {
  PtyEnding ending;
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  rusage usage{};
  pid_t done = 0;
  while ((done = wait4(shell_, &status, WNOHANG, &usage)) == 0) {
    if (MillisecondsLeft(deadline) == 0) {
      ending.timedOut = true;
      // Once the program is dead the shell ends too, so the blocking wait4 below returns.
      kill(program_, SIGKILL);
      wait4(shell_, &status, 0, &usage);
      break;
    }
    ReadAvailable(5);
  }
  ended_ = true;
  // What the program wrote last is still in the terminal and the pipes.
  size_t before;
  // The test's own slave end keeps the master from reporting an end, so a read that brings nothing
  // new within 20 ms is taken as the last.
  do {
    before = output_.size() + errors_.size();
    ReadAvailable(20);
  } while (output_.size() + errors_.size() != before);
  ending.exited = WIFEXITED(status);
  ending.status = ending.exited ? WEXITSTATUS(status) : -1;
  ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // The usage of the shell takes in the program it waited for; Linux gives the figure in KiB.
  ending.maxRssKiB = usage.ru_maxrss;
  return ending;
}

termios PtyChild::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

std::string PtyChild::UnreadInput() {
  termios modes = Modes();
  // In line mode a read would not return an unfinished line. With VMIN and VTIME at 0 it returns
  // at once when nothing is left. TCSANOW keeps the waiting input, and the modes are not put back,
  // so call Modes first.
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
