#pragma once
// The one way the tests start another process: the program under test as
// a user would run it, or a real program a test needs beside it (an X
// server, a window manager, xscreensaver, a shell). What it writes is
// captured in files, so that it never blocks on a full pipe, and it never
// outlives the test that started it.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// How a child ended, as a shell reports it, and what it wrote.
struct Outcome {
  int status = -1;        // exit status, or 128 + signal when killed
  int signal = 0;         // the signal that ended it, or 0 when it exited
  bool core = false;      // and it dumped core
  bool timedOut = false;  // killed after the time allowed
  std::string out;
  std::string err;
  std::chrono::milliseconds took{0};  // from the call to Wait to the end
  long maxRssKiB = 0;  // its peak resident memory, or its waited children's
};

// A child's `prepare` that takes /proc away, in a mount namespace of the
// child's own; where none can be had (it needs root) the child exits with
// kNoMountNamespace.
inline constexpr int kNoMountNamespace = 77;
void WithoutProc();

struct ChildSetup {
  std::vector<std::string> args{};  // after the program's name
  // A path, or a name looked up on the PATH.
  std::string program = PARTICLES_BINARY;
  // NAME=VALUE set, or NAME removed, over the test's own environment.
  std::vector<std::string> env{};
  // The environment is `env` alone, besides PATH and the sanitizers'
  // options, as on a machine where nothing else is set.
  bool onlyEnv = false;
  // Runs in the child just before the program starts (to set a limit or a
  // signal's disposition, which the program inherits). The test process
  // may have other threads: only async-signal-safe calls belong here.
  std::function<void()> prepare{};
  uid_t user = 0;  // 0: as the test runs
  gid_t group = 0;
  // A process group of its own, so that Stop and a timeout end whatever
  // it started too.
  bool ownGroup = false;
  bool keepOutput = true;  // else stdout and stderr go to /dev/null
};

class ChildProcess {
 public:
  explicit ChildProcess(const ChildSetup& setup);
  // A child the test gave up on (a failed assertion) is killed.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // True until it has ended.
  bool Running();
  void Signal(int number) const;
  // Its resident memory now, from /proc, in KiB.
  long ResidentKiB() const;
  // What it has written so far.
  std::string Out() const;
  std::string Err() const;

  // Waits until the process has its handler for `number` in place (seen in
  // /proc), so that a signal sent then is one it catches, however slowly a
  // loaded machine started it.
  bool WaitUntilCatching(int number, std::chrono::milliseconds limit = std::chrono::seconds(60));
  static bool Catches(pid_t pid, int number);

  // Waits up to `limit` for the end, calling `meanwhile` between looks;
  // true when it ended.
  bool WaitForEnd(std::chrono::milliseconds limit, const std::function<void()>& meanwhile = {});
  // Waits for the end, killing it after `limit`.
  Outcome Wait(std::chrono::milliseconds limit = std::chrono::seconds(120));
  // Ends it with SIGTERM, then SIGKILL after `grace`, and waits.
  void Stop(std::chrono::milliseconds grace = std::chrono::seconds(2));

 private:
  void Kill(int number) const;

  pid_t pid_ = -1;
  bool ownGroup_ = false;
  bool ended_ = false;
  int raw_ = 0;   // the wait status once ended
  long maxRssKiB_ = 0;
  std::string outPath_;
  std::string errPath_;
};

// The state letter of process `pid` in /proc (R running, S sleeping, T
// stopped, Z a zombie), or 0 when there is no such process.
char ProcessState(pid_t pid);

// Whether process `pid` has `number` pending: sent, not yet delivered.
// (An ignored signal is dropped as it is sent, never pending.)
bool SignalPending(pid_t pid, int number);

// A file process `pid` has open, by the name /proc gives it (a file
// without a name yet shows as "FOLDER/#INODE (deleted)"), and its size.
struct OpenFile {
  std::string name;
  long long size = 0;
};
std::vector<OpenFile> OpenFiles(pid_t pid);
// The size of the largest file `pid` has open in `folder`, or -1 for none.
long long LargestOpenFileIn(pid_t pid, const std::string& folder);

// Runs a child to its end (killed after `limit`).
Outcome RunChild(const ChildSetup& setup, std::chrono::milliseconds limit = std::chrono::seconds(120));
// The program under test, run to its end with `args`.
inline Outcome RunProgram(const std::vector<std::string>& args) { return RunChild({.args = args}); }
