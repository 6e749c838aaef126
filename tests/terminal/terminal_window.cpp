/*
 * Runs the program in a real terminal emulator on a private X server and reads back what it wrote
 * and what the screen shows. Start brings up the server, then the emulator, which runs a shell,
 * which runs script, which runs the program. The shell and script leave the pid, the log, the
 * errors and the exit status as files in a temporary folder, and the other methods poll those
 * files, so they depend on the names Start gives them. Pictures come from the X server itself, and
 * the destructor takes it all down from the program outwards.
 */
#include "terminal/terminal_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "run_program.h"

namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Inside single quotes a shell takes each character as it stands, so only the quote itself needs
// care: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted.append("'\\''");
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('\'');
  return quoted;
}

// The first child of process `pid`, or 0.
pid_t ChildOf(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  // Stays 0 when the process is gone or has no child.
  pid_t child = 0;
  children >> child;
  return child;
}

}  // namespace

TerminalWindow::~TerminalWindow() {
  // script(1) and the program outlive a terminal window that is closed
  // under them: they go first.
  if (!folder_.empty()) {
    // Fills in program_ and script_ in case no test has asked for them yet.
    ProgramPid();
  }
  for (pid_t pid : {program_, script_}) {
    if (pid > 0) {
      kill(pid, SIGKILL);
    }
  }
  if (emulator_ > 0) {
    kill(emulator_, SIGTERM);
    waitpid(emulator_, nullptr, 0);
  }
  // The session goes before the server it is connected to, because Xlib by default ends the whole
  // process when its connection breaks.
  x_.reset();
  server_.Kill();
  if (!folder_.empty()) {
    // rmdir removes only an empty folder, so each file the shell command in Start creates has to
    // be listed here.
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
  // With exec the program takes the place of the shell that script starts, so script's child is
  // the program itself, as ProgramPid expects.
  std::string program = std::string("exec ") + PARTICLES_BINARY;
  for (const std::string& arg : args) {
    program.append(" ").append(Quoted(arg));
  }
  // Keeps stderr out of the terminal and so out of the log.
  program.append(" 2>").append(Quoted(folder_ + "/errors"));
  // The shell notes its pid, logs the program's bytes through script and
  // keeps the window open after the end, to be looked at.
  std::string shell = "echo $$ > " + Quoted(folder_ + "/shell") + "; script -q -f -e -c " +
                      Quoted(program) + " " + Quoted(folder_ + "/log") +
                      "; echo $? > " + Quoted(folder_ + "/status") + "; sleep 600";
  // The emulator's own command line comes first and has to end where it expects the command to
  // run. Arguments in `shell` are quoted twice, once for each shell that reads them.
  command.insert(command.end(), {"sh", "-c", shell});
  std::vector<std::string> environment = env;
  environment.push_back("DISPLAY=" + server_.Name());
  for (const char* name : {"PATH", "HOME", "LANG", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) {
      environment.push_back(std::string(name) + "=" + value);
    }
  }
  // The pointers lead into command and environment, which must not change from here to the exec.
  std::vector<char*> argv, envp;
  for (std::string& text : command) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);
  for (std::string& text : environment) {
    envp.push_back(text.data());
  }
  envp.push_back(nullptr);
  emulator_ = fork();
  if (emulator_ == 0) {
    // The setting outlasts the exec: if the test dies without running the destructor, the emulator
    // goes too.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // An emulator that could not be started is noticed here too, as a window that does not appear in
  // 20 seconds.
  window_ = x_->FindWindow(title, std::chrono::milliseconds(20000));
  if (window_ == 0) {
    error = "no window titled " + title;
    return false;
  }
  x_->Focus(window_);
  return true;
}

// Follows the chain from the noted shell pid to script and on to the program. Returns 0 while a
// link is not there yet; only a pid that was found is kept, so a later call tries again.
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

std::string TerminalWindow::Log() const { return ProgramRun::Slurp(folder_ + "/log"); }

// Reads the whole log anew each time; script's -f writes it out without delay. Only the pauses
// count towards ms, so the real wait is somewhat longer, and with ms 0 the log is not looked at.
bool TerminalWindow::WaitForLog(const std::string& text, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (Log().find(text) != std::string::npos) {
      return true;
    }
    Pause(50);
  }
  return false;
}

XSession::Picture TerminalWindow::Capture() {
  // Read from the root window: an OpenGL window's own contents may not be
  // readable on Xvfb, but the screen's are.
  Display* display = XOpenDisplay(server_.Name().c_str());
  XSession::Picture picture;
  XWindowAttributes attributes;
  Window child = 0;
  int x = 0, y = 0;
  // The calls run in order and stop at the first failure, so a missing display is not used. The
  // translation gives the window's top left corner on the screen, where the root image is cut out.
  // On failure the picture is returned as it was constructed.
  if (display == nullptr || XGetWindowAttributes(display, window_, &attributes) == 0 ||
      !XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
    if (display != nullptr) {
      XCloseDisplay(display);
    }
    return picture;
  }
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, attributes.width,
                            attributes.height, AllPlanes, ZPixmap);
  if (image != nullptr) {
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int row = 0; row < picture.height; ++row) {
      for (int col = 0; col < picture.width; ++col) {
        // Pixels are stored row by row: at width 100, row 2 and column 5 is index 205. The mask
        // keeps the 24 colour bits.
        picture.rgb[static_cast<size_t>(row) * picture.width + col] =
            static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF;
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return picture;
}

XSession::Picture TerminalWindow::CaptureStopped() {
  // script(1) passes the program's bytes on: held still, it lets nothing
  // more reach the terminal, while the program goes on undisturbed.
  ProgramPid();
  kill(script_, SIGSTOP);
  Pause(300);  // what the terminal got meanwhile reaches the screen
  XSession::Picture picture = Capture();
  // Lets script catch up with what the program wrote in the meantime.
  kill(script_, SIGCONT);
  return picture;
}

void TerminalWindow::TypeEscape() {
  x_->Focus(window_);
  x_->Type(XK_Escape);
}

// The file appears once script has ended, and -e makes script pass on the program's exit status.
// An empty file, made but not yet written, fails to parse and is tried again. -1 means the time
// ran out.
int TerminalWindow::WaitForStatus(int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    std::ifstream file(folder_ + "/status");
    int status = -1;
    if (file >> status) {
      return status;
    }
    Pause(50);
  }
  return -1;
}
