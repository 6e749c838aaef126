#include "support/terminal_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/terminal/answer_limit.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/wait.h"

namespace {

// The first child of process `pid`, or 0.
pid_t ChildOf(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

}  // namespace

TerminalWindow::~TerminalWindow() {
  // script(1) and the program outlive a terminal window that is closed
  // under them: they go first.
  if (!folder_.empty()) {
    ProgramPid();
  }
  for (pid_t pid : {program_, script_}) {
    if (pid > 0) {
      kill(pid, SIGKILL);
    }
  }
  if (emulator_) {
    emulator_->Stop();
  }
  x_.reset();
  server_.Kill();
  if (!folder_.empty()) {
    for (const char* name : {"/shell", "/log", "/status", "/errors"}) {
      unlink((folder_ + name).c_str());
    }
    rmdir(folder_.c_str());
  }
}

bool TerminalWindow::Start(std::vector<std::string> command, const std::string& title,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& env, std::string& error) {
  if (!server_.Start(error)) {
    return false;
  }
  x_ = std::make_unique<XSession>(server_.Name());
  folder_ = TemporaryFolder();
  std::string program = std::string("exec ") + PARTICLES_BINARY;
  for (const std::string& arg : args) {
    program.append(" ").append(ShellQuoted(arg));
  }
  program.append(" 2>").append(ShellQuoted(folder_ + "/errors"));
  // The shell notes its pid, logs the program's bytes through script and
  // keeps the window open after the end, to be looked at.
  std::string shell = "echo $$ > " + ShellQuoted(folder_ + "/shell") + "; script -q -f -e -c " +
                      ShellQuoted(program) + " " + ShellQuoted(folder_ + "/log") +
                      "; echo $? > " + ShellQuoted(folder_ + "/status") + "; sleep 600";
  command.insert(command.end(), {"sh", "-c", shell});
  // A UTF-8 locale, as a desktop's terminal has, unless the test says
  // otherwise: a machine without LANG would get blocks for braille.
  std::vector<std::string> environment = {"LANG=C.UTF-8"};
  if (const char* home = std::getenv("HOME")) {
    environment.push_back(std::string("HOME=") + home);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  environment.push_back("DISPLAY=" + server_.Name());
  // A terminal started on a loaded machine can answer the program's
  // questions later than the 150 ms a user's would: it is given as long as
  // the tests wait for anything (each answers the last question, which
  // ends the wait at once).
  environment.push_back(std::string(kAnswerLimitVariable) + "=" + std::to_string(kPatience.count()));
  std::string emulator = command.front();
  command.erase(command.begin());
  emulator_ = std::make_unique<ChildProcess>(ChildSetup{
      .args = command, .program = emulator, .env = environment, .onlyEnv = true});
  window_ = x_->FindWindow(title, kPatience);
  if (window_ == 0) {
    error = "no window titled " + title;
    return false;
  }
  x_->Focus(window_);
  return true;
}

pid_t TerminalWindow::ProgramPid() {
  if (program_ == 0) {
    std::ifstream file(folder_ + "/shell");
    pid_t shell = 0;
    if (file >> shell) {
      script_ = ChildOf(shell);
      program_ = script_ > 0 ? ChildOf(script_) : 0;
    }
  }
  return program_;
}

std::string TerminalWindow::Log() const { return FileText(folder_ + "/log"); }

bool TerminalWindow::WaitForLog(const std::string& text, std::chrono::milliseconds limit) {
  return WaitUntil([&] { return Log().find(text) != std::string::npos; }, limit,
                   std::chrono::milliseconds(50));
}

void TerminalWindow::Resize(int width, int height) { x_->Resize(window_, width, height); }

std::string TerminalWindow::EmulatorErrors() const { return emulator_ != nullptr ? emulator_->Err() : ""; }

XSession::Picture TerminalWindow::Capture() {
  // Read from the root window: an OpenGL window's own contents may not be
  // readable on Xvfb, but the screen's are.
  Display* display = XOpenDisplay(server_.Name().c_str());
  XSession::Picture picture;
  XWindowAttributes attributes;
  Window child = 0;
  int x = 0, y = 0;
  if (display == nullptr || XGetWindowAttributes(display, window_, &attributes) == 0 ||
      !XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
    if (display != nullptr) {
      XCloseDisplay(display);
    }
    return picture;
  }
  picture = XSession::FromImage(XGetImage(display, DefaultRootWindow(display), x, y,
                                          attributes.width, attributes.height, AllPlanes, ZPixmap));
  XCloseDisplay(display);
  return picture;
}

XSession::Picture TerminalWindow::CaptureStopped() {
  // script(1) passes the program's bytes on: held still, it lets nothing
  // more reach the terminal, while the program goes on undisturbed.
  ProgramPid();
  kill(script_, SIGSTOP);
  // What the terminal got meanwhile reaches the screen: the picture counts
  // once three looks in a row agree.
  XSession::Picture picture = Capture();
  int same = 0;
  WaitUntil([&] {
    XSession::Picture again = Capture();
    same = again == picture ? same + 1 : 0;
    picture = std::move(again);
    return same >= 2;
  }, kPatience, std::chrono::milliseconds(100));
  kill(script_, SIGCONT);
  return picture;
}

void TerminalWindow::TypeEscape() {
  x_->Focus(window_);
  x_->Type(XK_Escape);
}

int TerminalWindow::WaitForStatus(std::chrono::milliseconds limit) {
  int status = -1;
  WaitUntil([&] { return static_cast<bool>(std::ifstream(folder_ + "/status") >> status); }, limit,
            std::chrono::milliseconds(50));
  return status;
}
