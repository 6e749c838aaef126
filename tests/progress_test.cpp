// The progress bar: drawn in place, not too often, cleared at the end, and
// only when stderr is a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/output/progress.h"
#include "support/recording_check.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/wait.h"

namespace {

uint64_t fakeNow = 0;
uint64_t FakeClock() { return fakeNow; }

std::string Drain(int descriptor) {
  std::string text;
  char buffer[4096];
  ssize_t count;
  while ((count = read(descriptor, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(count));
  }
  return text;
}

constexpr uint64_t kMs = 1'000'000;

// A headless run with `args`, its stderr on a terminal of its own whose
// other side goes to `terminal`; stdin and stdout lead nowhere. The
// child's process id, or -1.
pid_t RecordOnTerminal(const std::vector<std::string>& args, int& terminal) {
  int side = -1;
  if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) {
    return -1;
  }
  std::vector<std::string> words = {PARTICLES_BINARY, "--display", "headless"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(side, 2);
    execv(PARTICLES_BINARY, argv.data());
    _exit(127);
  }
  close(side);
  return child;
}

}  // namespace

TEST(ProgressBar, QuietAtFirstThenAFewTimesASecondThenCleared) {
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
  ProgressBar bar;
  fakeNow = 1000 * kMs;
  bar.Start(1000, pipeEnds[1], FakeClock);
  fakeNow += 400 * kMs;
  bar.Update(40);
  EXPECT_EQ(Drain(pipeEnds[0]), "") << "a short run shows nothing";
  fakeNow += 200 * kMs;
  bar.Update(60);
  std::string first = Drain(pipeEnds[0]);
  EXPECT_EQ(first.front(), '\r');
  EXPECT_NE(first.find(" 60/1000 frames"), std::string::npos) << first;
  EXPECT_EQ(first.find('\n'), std::string::npos) << "one line, redrawn in place";
  fakeNow += 100 * kMs;
  bar.Update(70);
  EXPECT_EQ(Drain(pipeEnds[0]), "") << "too soon to redraw";
  fakeNow += 61'300 * kMs;  // 62 s since the start
  bar.Update(500);
  std::string second = Drain(pipeEnds[0]);
  EXPECT_NE(second.find("[###############...............] 500/1000 frames, 1:02 elapsed"),
            std::string::npos)
      << second;
  bar.End();
  std::string cleared = Drain(pipeEnds[0]);
  std::string blank(second.size() + 1, ' ');  // the line, over-written by blanks
  blank.front() = '\r';
  blank.back() = '\r';
  EXPECT_EQ(cleared, blank);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

// Counts past 32 bits show as they are, and the bar fills in proportion.
TEST(ProgressBar, DrawsCountsPastThirtyTwoBits) {
  struct Case {
    int64_t total;
    int64_t done;
    const char* shown;
  };
  const Case cases[] = {
      {int64_t{1} << 32, int64_t{1} << 31,
       "[###############...............] 2147483648/4294967296 frames"},
      {INT64_MAX, INT64_MAX, "[##############################] 9223372036854775807/9223372036854775807"},
      {int64_t{3} << 40, int64_t{1} << 40, "[##########....................] 1099511627776/"},
  };
  for (const Case& c : cases) {
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
    ProgressBar bar;
    fakeNow = 0;
    bar.Start(c.total, pipeEnds[1], FakeClock);
    fakeNow = 1000 * kMs;
    bar.Update(c.done);
    std::string line = Drain(pipeEnds[0]);
    EXPECT_NE(line.find(c.shown), std::string::npos) << line;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
}

// With stderr on a terminal a long recording shows the bar, and ends with
// the line cleared; everything else stays quiet (the other tests run with
// stderr in a file and expect it empty).
TEST(ProgressBar, ShownOnATerminalForARecordingWithAnEnd) {
  std::string folder = TemporaryFolder();
  int terminal = -1;
  pid_t child = RecordOnTerminal({"--fps", "100", "--frames", "120", "--record", folder + "/run.gif"},
                                 terminal);
  ASSERT_GT(child, 0);
  std::string shown;
  char buffer[4096];
  ssize_t count;
  while ((count = read(terminal, buffer, sizeof buffer)) > 0) {  // EIO once the child is gone
    shown.append(buffer, static_cast<size_t>(count));
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(shown.find("/120 frames"), std::string::npos) << shown;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), '\r') << "the line is cleared at the end";
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"run.gif"});
}

// A terminal that stopped taking output (Ctrl-S) holds neither the bar nor
// the run: the recording goes on to its end, its frames all made, and the
// line the bar leaves is given up after a bounded time.
TEST(ProgressBar, AStoppedTerminalHoldsNeitherTheBarNorTheRun) {
  std::string folder = TemporaryFolder();
  std::string gif = folder + "/run.gif";
  int terminal = -1;
  pid_t child =
      RecordOnTerminal({"--seed", "5", "--fps", "100", "--frames", "300", "--record", gif}, terminal);
  ASSERT_GT(child, 0);
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  std::string shown;
  ASSERT_TRUE(WaitUntil([&] {
    char buffer[4096];
    ssize_t count = read(terminal, buffer, sizeof buffer);
    shown.append(buffer, static_cast<size_t>(std::max<ssize_t>(count, 0)));
    return shown.find("/300 frames") != std::string::npos;
  })) << "no bar shown: " << shown;
  ASSERT_EQ(write(terminal, "\x13", 1), 1);  // Ctrl-S: the terminal takes no more
  int status = 0;
  bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_EQ(write(terminal, "\x11", 1), 1);  // Ctrl-Q, for whatever still waits
  close(terminal);
  ASSERT_TRUE(ended) << "the run stalled on the stopped terminal";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ExpectRecordingMatches(gif, 5, 300, 2, {}), 150) << "the recording is not whole";
}
