#include "platform/x11/x_connection.h"

#include <X11/Xatom.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/x11/sdl_x_window.h"
#include "platform/x11/x_key_gate.h"
#include "platform/x11/xlib_function.h"

namespace {

using FatalErrorHandler = int (*)(Display*);
using FatalErrorExitHandler = void (*)(Display*, void*);
using SetFatalErrorHandler = FatalErrorHandler (*)(FatalErrorHandler);
using SetFatalErrorExitHandler = void (*)(Display*, FatalErrorExitHandler, void*);
using UnlockDisplay = void (*)(Display*);
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

enum class Phase { kOpening, kOpen };

struct ConnectionWatch {
  SetFatalErrorHandler setHandler = nullptr;
  UnlockDisplay unlock = nullptr;
  FatalErrorHandler previous = nullptr;
  Display* display = nullptr;
  std::atomic<Phase> phase = Phase::kOpening;
  std::atomic<bool> lost = false;
  // Each fatal error leaves Xlib's display lock taken once more.
  int lockedTimes = 0;
  // How a loss is told once the window is open (to the frame loop), since
  // the window's thread stays where the loss met it.
  XConnectionLossNote tellLoss = nullptr;
  void* lossContext = nullptr;
};

ConnectionWatch watch;

// A request the server refused, once the window is open: most often the
// window destroyed by another program (xdotool windowclose, xkill -id).
// Xlib's own answer prints five lines and calls exit(); this ends the run
// as a lost connection does instead, its files written.
struct RequestFaults {
  SetErrorHandler setHandler = nullptr;
  ErrorHandler previous = nullptr;
  std::atomic<const char*> reason = nullptr;
};

RequestFaults requests;

constexpr char kRequestRefusedReason[] = "the window failed: the X server refused a request";

int OnRequestError(Display*, XErrorEvent* error) {
  bool destroyed = error->error_code == BadWindow || error->error_code == BadDrawable;
  const char* expected = nullptr;
  requests.reason.compare_exchange_strong(expected,
                                          destroyed ? kXWindowDestroyedReason : kRequestRefusedReason,
                                          std::memory_order_acq_rel);
  return 0;
}

void GiveBackDisplayLock() {
  for (; watch.lockedTimes > 0 && watch.unlock != nullptr && watch.display != nullptr;
       --watch.lockedTimes) {
    watch.unlock(watch.display);
  }
}

void WriteError(const char* text) {
  ssize_t written = write(STDERR_FILENO, text, strlen(text));
  (void)written;  // nothing more can be done about a failed write here
}

[[noreturn]] void ExitNow() {
  WriteError("particles: ");
  WriteError(kXConnectionLostReason);
  WriteError("\n");
  _exit(1);
}

[[noreturn]] void ParkForGood() {
  for (;;) {
    pause();  // every signal is blocked on this thread: it sleeps for good
  }
}

// Xlib calls this on a fatal connection error, then its exit handler.
// Once the window is open the thread never goes back into the Xlib call
// that met the loss: some of them read the reply they did not get all the
// same (XGetModifierMapping, which SDL calls as the window takes the
// focus), and Xlib then aborts on its own assertion, its lines on standard
// error. The thread stays here, and the loss goes to the frame loop,
// which ends the run as a lost display does, at once: the lock is given
// back first, as the process may exit as soon as the loss is told.
int OnFatalError(Display*) {
  ++watch.lockedTimes;
  watch.lost.store(true, std::memory_order_release);
  if (watch.phase.load(std::memory_order_acquire) == Phase::kOpening) {
    ExitNow();
  }
  GiveBackDisplayLock();
  if (watch.tellLoss != nullptr) {
    watch.tellLoss(watch.lossContext);
  }
  ParkForGood();
}

// The GL driver talks to the server through XCB, where a dead connection
// gives empty replies rather than Xlib's fatal error, and the driver then
// follows a null pointer. While the window opens, a fault with the server
// gone (the socket at its end) is a lost connection. Once the window is
// open, SDL goes on within the call that met Xlib's fatal error and may
// follow what the dead connection left; a fault after the loss is the
// loss too. Any other fault is left to crash as it would.
struct FaultGuard {
  std::atomic<int> socket = -1;  // while the window opens
  bool installed = false;
  struct sigaction previousSegv {};
  struct sigaction previousBus {};
};

FaultGuard guard;

void OnFault(int number) {
  if (watch.lost.load(std::memory_order_acquire)) {
    ExitNow();
  }
  int fd = guard.socket.load(std::memory_order_acquire);
  char byte = 0;
  if (fd >= 0) {
    int saved = errno;
    ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // At its end, reset, or closed already by XCB on the error.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      ExitNow();
    }
    errno = saved;
  }
  // Put back the action from before: returning runs the faulting
  // instruction again, which now ends the process as the fault would have.
  sigaction(number, number == SIGBUS ? &guard.previousBus : &guard.previousSegv, nullptr);
}

// Instead of exit(), should the handler above ever return.
void OnFatalErrorExit(Display*, void*) {}

}  // namespace

void WatchXConnection() {
  watch.phase = Phase::kOpening;
  watch.lost = false;
  watch.lockedTimes = 0;
  watch.display = nullptr;
  watch.setHandler = XlibFunction<SetFatalErrorHandler>("XSetIOErrorHandler");
  watch.unlock = XlibFunction<UnlockDisplay>("XUnlockDisplay");
  if (watch.setHandler != nullptr) {
    watch.previous = watch.setHandler(OnFatalError);
  }
}

void XConnectionOpened(SDL_Window* window, XConnectionLossNote tellLoss, void* context) {
  SDL_SysWMinfo info;
  if (!SdlXWindowInfo(window, info)) {
    return;
  }
  // SDL may have loaded libX11 only now.
  if (watch.setHandler == nullptr) {
    WatchXConnection();
  }
  auto setExitHandler = XlibFunction<SetFatalErrorExitHandler>("XSetIOErrorExitHandler");
  // An Xlib older than 1.8 exits whatever its handler does; the program
  // then ends in the opening's way.
  if (watch.setHandler == nullptr || setExitHandler == nullptr || watch.unlock == nullptr) {
    return;
  }
  watch.display = info.info.x11.display;
  GateKeys(watch.display);
  requests.reason = nullptr;
  requests.setHandler = XlibFunction<SetErrorHandler>("XSetErrorHandler");
  if (requests.setHandler != nullptr) {
    requests.previous = requests.setHandler(OnRequestError);
  }
  setExitHandler(watch.display, OnFatalErrorExit, nullptr);
  watch.tellLoss = tellLoss;
  watch.lossContext = context;
  watch.phase.store(Phase::kOpen, std::memory_order_release);
}

void GuardWindowOpening(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!SdlXWindowInfo(window, info)) {
    return;
  }
  guard.socket.store(ConnectionNumber(info.info.x11.display), std::memory_order_release);
  if (guard.installed) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnFault;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, &guard.previousSegv);
  sigaction(SIGBUS, &action, &guard.previousBus);
  guard.installed = true;
}

// The handler stays, for a fault after a loss.
void EndWindowOpeningGuard() { guard.socket.store(-1, std::memory_order_release); }

bool XServerRendersDirectly(SDL_Window* window) {
  SDL_SysWMinfo info;
  using QueryExtension = Bool (*)(Display*, const char*, int*, int*, int*);
  auto queryExtension = XlibFunction<QueryExtension>("XQueryExtension");
  if (!SdlXWindowInfo(window, info) || queryExtension == nullptr) {
    return true;
  }
  int opcode = 0;
  int event = 0;
  int error = 0;
  return queryExtension(info.info.x11.display, "DRI3", &opcode, &event, &error) ||
         queryExtension(info.info.x11.display, "DRI2", &opcode, &event, &error);
}

void SetXWindowIcon(SDL_Window* window, const std::vector<unsigned long>& property) {
  SDL_SysWMinfo info;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using ChangeProperty = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
  auto internAtom = XlibFunction<InternAtom>("XInternAtom");
  auto changeProperty = XlibFunction<ChangeProperty>("XChangeProperty");
  if (property.empty() || !SdlXWindowInfo(window, info) || internAtom == nullptr ||
      changeProperty == nullptr) {
    return;
  }
  Display* display = info.info.x11.display;
  // Format 32 items are longs to Xlib, whatever their size on the wire.
  changeProperty(display, info.info.x11.window, internAtom(display, "_NET_WM_ICON", False),
                 XA_CARDINAL, 32, PropModeReplace,
                 reinterpret_cast<const unsigned char*>(property.data()),
                 static_cast<int>(property.size()));
}

bool WindowManagerPresent(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!SdlXWindowInfo(window, info)) {
    return true;  // another video driver: its own business
  }
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto internAtom = XlibFunction<InternAtom>("XInternAtom");
  auto getProperty = XlibFunction<GetProperty>("XGetWindowProperty");
  auto release = XlibFunction<Free>("XFree");
  if (internAtom == nullptr || getProperty == nullptr || release == nullptr) {
    return true;
  }
  Display* display = info.info.x11.display;
  // An EWMH window manager names its check window on the root window.
  Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) {
    return false;
  }
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool present = getProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                             &type, &format, &items, &after, &data) == Success &&
                 items == 1;
  if (data != nullptr) {
    release(data);
  }
  return present;
}

bool XConnectionLost() { return watch.lost.load(std::memory_order_acquire); }

bool XWindowFailed() { return requests.reason.load(std::memory_order_acquire) != nullptr; }

const char* XWindowFailureReason() {
  const char* reason = requests.reason.load(std::memory_order_acquire);
  return reason != nullptr ? reason : "";
}

void ReleaseLostXConnection() { GiveBackDisplayLock(); }

void StopWatchingXConnection() {
  if (requests.setHandler != nullptr) {
    requests.setHandler(requests.previous);
    requests.setHandler = nullptr;
  }
  if (watch.setHandler != nullptr) {
    watch.setHandler(watch.previous);
    watch.setHandler = nullptr;
  }
}

std::string XServerName() {
  const char* display = std::getenv("DISPLAY");
  return std::string("the X server") +
         (display != nullptr && *display != '\0' ? std::string(" of display ") + display : "");
}
