/*
 * Runs an X server as a child process and learns from a pipe which display it took. Both Start
 * overloads build the screen arguments and hand over to StartProgram, which launches the server,
 * waits for its number and stores the name. The child and the pipe's read end are held until Kill,
 * which also cleans up after a failed start.
 */
#include "support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "support/files.h"
#include "support/wait.h"

bool XvfbServer::Installed() {
  return OnPath("Xvfb");
}

bool XvfbServer::Start(std::string& error, const std::vector<std::string>& more, long addressSpace) {
  std::vector<std::string> args = {"-screen", "0", "1920x1200x24"};
  args.insert(args.end(), more.begin(), more.end());
  return StartProgram("Xvfb", args, {}, addressSpace, error);
}

bool XvfbServer::Start(std::string& error, const std::string& screen, const std::vector<std::string>& more) {
  std::vector<std::string> args = {"-screen", "0", screen};
  args.insert(args.end(), more.begin(), more.end());
  return StartProgram("Xvfb", args, {}, 0, error);
}

bool XvfbServer::StartProgram(const char* program, std::vector<std::string> args,
                              std::vector<std::string> env, long addressSpace, std::string& error) {
  int ready[2];
  if (pipe(ready) != 0) {
    error = "no pipe";
    return false;
  }
  fcntl(ready[0], F_SETFD, FD_CLOEXEC);  // the server gets the end it writes to
  std::vector<std::string> common = {"-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-noreset"};
  // The number in -displayfd is valid in the server because the write end is inherited, not marked
  // close-on-exec.
  args.insert(args.begin(), common.begin(), common.end());
  auto limit = static_cast<rlim_t>(addressSpace);
  server_ = std::make_unique<ChildProcess>(ChildSetup{.args = args,
                                                      .program = program,
                                                      .env = std::move(env),
                                                      .prepare =
                                                          [limit] {
                                                            // Zero keeps the inherited limit.
                                                            if (limit > 0) {
                                                              rlimit to{limit, limit};
                                                              setrlimit(RLIMIT_AS, &to);
                                                            }
                                                          },
                                                      .keepOutput = false});
  // With this copy closed, a server that dies early ends the pipe, so the poll returns at once
  // instead of running out its time.
  close(ready[1]);
  // Xvfb writes its display number once it takes connections.
  pollfd wait{ready[0], POLLIN, 0};
  // At most 15 bytes are read, so a zero always ends the text for atoi.
  char text[16] = {};
  ssize_t got = 0;
  if (poll(&wait, 1, static_cast<int>(kPatience.count())) == 1) {
    got = read(ready[0], text, sizeof text - 1);
  }
  // Kept open while the server runs: a server that writes its number
  // again (as it may on a reset) and meets a closed pipe gives up.
  ready_ = ready[0];
  // Covers a timeout, a closed pipe and a failed read; ready_ is already set, so Kill closes the
  // pipe too.
  if (got <= 0) {
    error = std::string(program) + " did not start";
    Kill();
    return false;
  }
  // Built apart and moved in: GCC 12 takes ":" + ... for an overlapping copy.
  std::string name = std::to_string(std::atoi(text));
  // The text "7\n" gives 7, then ":7".
  name.insert(name.begin(), ':');
  name_ = std::move(name);
  return true;
}

void XvfbServer::Kill(int signal) {
  if (server_) {
    server_->Signal(signal);
    server_->WaitForEnd(std::chrono::minutes(10));
    server_.reset();
  }
  // Closed only after the server has ended; the reset to -1 makes a second Kill harmless.
  if (ready_ >= 0) {
    close(ready_);
    ready_ = -1;
  }
}
