#include "window/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "on_path.h"

bool XvfbServer::Installed() {
  return OnPath("Xvfb");
}

bool XvfbServer::Start(std::string& error, const std::vector<std::string>& more, long addressSpace) {
  int ready[2];
  if (pipe(ready) != 0) {
    error = "no pipe";
    return false;
  }
  // Made before the fork: no allocation after it.
  std::string fd = std::to_string(ready[1]);
  std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-screen", "0", "1920x1200x24",
                                    "-nolisten", "tcp", "-noreset"};
  words.insert(words.end(), more.begin(), more.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test that crashed
    close(ready[0]);
    int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, 0);
    dup2(quiet, 1);
    dup2(quiet, 2);
    if (addressSpace > 0) {
      rlimit limit{static_cast<rlim_t>(addressSpace), static_cast<rlim_t>(addressSpace)};
      setrlimit(RLIMIT_AS, &limit);
    }
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(ready[1]);
  // Xvfb writes its display number once it takes connections.
  pollfd wait{ready[0], POLLIN, 0};
  char text[16] = {};
  ssize_t got = 0;
  if (poll(&wait, 1, 20000) == 1) {
    got = read(ready[0], text, sizeof text - 1);
  }
  // Kept open while the server runs: a server that writes its number
  // again (as it may on a reset) and meets a closed pipe gives up.
  ready_ = ready[0];
  if (got <= 0) {
    error = "Xvfb did not start";
    Kill();
    return false;
  }
  // Built apart and moved in: GCC 12 takes ":" + ... for an overlapping copy.
  std::string name = std::to_string(std::atoi(text));
  name.insert(name.begin(), ':');
  name_ = std::move(name);
  return true;
}

void XvfbServer::Kill(int signal) {
  if (pid_ > 0) {
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (ready_ >= 0) {
    close(ready_);
    ready_ = -1;
  }
}
