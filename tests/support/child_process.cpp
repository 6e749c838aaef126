/*
 * Starts a program by fork and exec, with its output going to temporary files, and works out how
 * it ended. The constructor prepares files, arguments and environment in the parent; Running later
 * reaps the child once and keeps its wait status and peak memory, which Wait decodes. Signals go
 * out only until that reaping, since the kernel may then give the pid to another process. The free
 * functions look up other facts about a process in /proc by its pid.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>

#include "support/files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Without a '=', find gives npos and the whole text is the name.
std::string_view NameOf(std::string_view setting) { return setting.substr(0, setting.find('=')); }

// The child's environment: the test's own (or only what a bare machine
// keeps), with the setup's settings and removals applied.
std::vector<std::string> Environment(const ChildSetup& setup) {
  std::vector<std::string> env;
  if (setup.onlyEnv) {
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) {
        env.push_back(std::string(name) + "=" + value);
      }
    }
  } else {
    for (char** setting = environ; *setting != nullptr; ++setting) {
      env.emplace_back(*setting);
    }
  }
  for (const std::string& change : setup.env) {
    // The old entry goes first, so that the name is not left twice. For "LANG=C" an inherited
    // "LANG=de" is dropped and the new one added; a bare "LANG" only drops it.
    std::erase_if(env, [&](const std::string& s) { return NameOf(s) == NameOf(change); });
    if (change.find('=') != std::string::npos) {
      env.push_back(change);
    }
  }
  return env;
}

// The pointers lead into the strings' own buffers, so the strings must outlive them and stay
// unchanged. The null at the end is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const ChildSetup& setup) : ownGroup_(setup.ownGroup) {
  int out = -1;
  int err = -1;
  if (setup.keepOutput) {
    outPath_ = TemporaryFile("child_out", &out);
    errPath_ = TemporaryFile("child_err", &err);
  }
  // Everything the child needs is made before the fork: the test process
  // may have other threads, and only async-signal-safe calls may follow.
  std::vector<std::string> args = setup.args;
  args.insert(args.begin(), setup.program);
  std::vector<std::string> env = Environment(setup);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  pid_ = fork();
  if (pid_ == 0) {
    if (setup.ownGroup) {
      setpgid(0, 0);
    }
    int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, STDIN_FILENO);
    // The copies dup2 makes stay open across exec, though the files' own descriptors are
    // close-on-exec.
    dup2(out >= 0 ? out : quiet, STDOUT_FILENO);
    dup2(err >= 0 ? err : quiet, STDERR_FILENO);
    // If the test itself runs with a standard stream closed, open may return 0, 1 or 2, which must
    // stay open.
    if (quiet > STDERR_FILENO) {
      close(quiet);
    }
    // The groups change before the user, because after setuid the process no longer has the right
    // to change them.
    if (setup.user != 0 && (setgroups(0, nullptr) != 0 || setgid(setup.group) != 0 ||
                            setuid(setup.user) != 0)) {
      _exit(126);
    }
    // After the change of user, which would clear it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (setup.prepare) {
      setup.prepare();
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Without this, a Kill right after the constructor could find no such group yet.
  if (setup.ownGroup && pid_ > 0) {
    setpgid(pid_, pid_);  // as the child does: whichever comes first
  }
  for (int fd : {out, err}) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && Running()) {
    Kill(SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (const std::string& path : {outPath_, errPath_}) {
    if (!path.empty()) {
      unlink(path.c_str());
    }
  }
}

bool ChildProcess::Running() {
  if (ended_ || pid_ <= 0) {
    return false;
  }
  rusage usage{};
  if (wait4(pid_, &raw_, WNOHANG, &usage) == pid_) {
    ended_ = true;
    maxRssKiB_ = usage.ru_maxrss;
  }
  return !ended_;
}

void ChildProcess::Signal(int number) const {
  if (pid_ > 0 && !ended_) {
    kill(pid_, number);
  }
}

// A negative pid signals the whole process group, while Signal reaches the child alone.
void ChildProcess::Kill(int number) const {
  if (pid_ > 0 && !ended_) {
    kill(ownGroup_ ? -pid_ : pid_, number);
  }
}

long ChildProcess::ResidentKiB() const {
  std::string status = FileText("/proc/" + std::to_string(pid_) + "/status");
  size_t at = status.find("VmRSS:");
  // The 6 skips "VmRSS:"; atol then passes the blanks and stops before the unit.
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

std::string ChildProcess::Out() const { return FileText(outPath_); }
std::string ChildProcess::Err() const { return FileText(errPath_); }

bool ChildProcess::WaitUntilCatching(int number, std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  while (!Catches(pid_, number)) {
    if (!Running() || Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool ChildProcess::WaitForEnd(std::chrono::milliseconds limit,
                              const std::function<void()>& meanwhile) {
  auto deadline = Clock::now() + limit;
  // The end is looked for before the deadline, so a child that has ended counts as ended even with
  // a limit of zero. A `meanwhile` replaces the sleep and so sets the pace of the loop.
  while (Running()) {
    if (Clock::now() >= deadline) {
      return false;
    }
    if (meanwhile) {
      meanwhile();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return true;
}

Outcome ChildProcess::Wait(std::chrono::milliseconds limit) {
  Outcome outcome;
  auto start = Clock::now();
  if (!WaitForEnd(limit)) {
    outcome.timedOut = true;
    Kill(SIGKILL);
    // This also reaps the child, which fills raw_ and maxRssKiB_ for the lines below.
    WaitForEnd(std::chrono::hours(1));
  }
  outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 128 + 9 = 137.
  outcome.status = WIFEXITED(raw_) ? WEXITSTATUS(raw_) : 128 + WTERMSIG(raw_);
  outcome.signal = WIFSIGNALED(raw_) ? WTERMSIG(raw_) : 0;
  outcome.core = WIFSIGNALED(raw_) && WCOREDUMP(raw_);
  outcome.maxRssKiB = maxRssKiB_;
  outcome.out = Out();
  outcome.err = Err();
  return outcome;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  Kill(SIGTERM);
  if (!WaitForEnd(grace)) {
    Kill(SIGKILL);
    WaitForEnd(std::chrono::hours(1));
  }
}

namespace {

// The mask of a "SigPnd:"-like line of /proc/PID/status.
unsigned long long SignalMask(const std::string& status, const char* field) {
  size_t at = status.find(field);
  return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + std::strlen(field), nullptr, 16);
}

}  // namespace

bool ChildProcess::Catches(pid_t pid, int number) {
  std::string status = FileText("/proc/" + std::to_string(pid) + "/status");
  // Signal n is bit n - 1: SIGTERM, 15, is bit 14, mask 0x4000.
  return (SignalMask(status, "SigCgt:") >> (number - 1) & 1) != 0;
}

bool SignalPending(pid_t pid, int number) {
  std::string status = FileText("/proc/" + std::to_string(pid) + "/status");
  // SigPnd holds what is pending for the one thread, ShdPnd what was sent to the process as a
  // whole, as kill does.
  return ((SignalMask(status, "SigPnd:") | SignalMask(status, "ShdPnd:")) >> (number - 1) & 1) != 0;
}

std::vector<OpenFile> OpenFiles(pid_t pid) {
  std::vector<OpenFile> files;
  std::error_code error;
  std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::filesystem::path name = std::filesystem::read_symlink(entry.path(), error);
    struct stat info {};
    // stat follows the link to the open file itself, so a deleted file still has its size. A
    // descriptor closed since the listing is skipped.
    if (!error && stat(entry.path().c_str(), &info) == 0) {
      files.push_back({name.string(), static_cast<long long>(info.st_size)});
    }
  }
  return files;
}

long long LargestOpenFileIn(pid_t pid, const std::string& folder) {
  long long largest = -1;
  for (const OpenFile& file : OpenFiles(pid)) {
    // The slash keeps "/tmp/ab" from counting as inside "/tmp/a".
    if (file.name.starts_with(folder + "/")) {
      largest = std::max(largest, file.size);
    }
  }
  return largest;
}

char ProcessState(pid_t pid) {
  std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
  // pid (name) STATE ...: the name may hold spaces, so look after ')'.
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

Outcome RunChild(const ChildSetup& setup, std::chrono::milliseconds limit) {
  return ChildProcess(setup).Wait(limit);
}

void WithoutProc() {
  // The mounts are made private first, or the unmount could spread to the namespace the child came
  // from.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      umount2("/proc", MNT_DETACH) != 0) {
    _exit(kNoMountNamespace);
  }
}
