// Which displays each build has, and the automatic choice among them. The
// native build has the headless display, the window and the terminal (the
// Windows build: its Win32 window, and a terminal that never opens); the
// web build has the headless display and the page's canvas.
#include <cstdlib>

#include "platform/console.h"
#include "platform/display.h"

bool GraphicalSessionPresent() {
#ifdef _WIN32
  return true;  // a Windows desktop is always there to open a window on
#else
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#endif
}

#ifdef __EMSCRIPTEN__

std::unique_ptr<DisplayDevice> OpenDisplay(DisplayKind kind, const DisplaySettings&,
                                           std::string& why) {
  switch (kind) {
    case DisplayKind::Headless:
      return OpenHeadlessDisplay(why);
    case DisplayKind::Auto:
    case DisplayKind::Web:
      return OpenWebDisplay(why);
    default:
      why = "a web page has only its canvas";
      return nullptr;
  }
}

#else

namespace {

std::unique_ptr<DisplayDevice> OpenAutomatic(const DisplaySettings& settings, std::string& why) {
  std::string windowWhy = kNoGraphicalSession;
  bool session = GraphicalSessionPresent();
  if (session) {
    if (auto window = OpenWindowDisplay(settings, windowWhy)) {
      return window;
    }
  }
  std::string terminalWhy;
  if (auto terminal = OpenTerminalDisplay(settings, terminalWhy)) {
    if (session) {
      // The user asked for a window by being in a desktop session: why
      // there is none stays on the terminal, above the run.
      ConsoleWriteText(stderr, ("particles: " + windowWhy + "; drawing in the terminal instead\n").c_str());
    }
    return terminal;
  }
  why = "no display found: " + windowWhy + ", and " + terminalWhy;
  return nullptr;
}

}  // namespace

std::unique_ptr<DisplayDevice> OpenDisplay(DisplayKind kind, const DisplaySettings& settings,
                                           std::string& why) {
  switch (kind) {
    case DisplayKind::Auto:
      return OpenAutomatic(settings, why);
    case DisplayKind::Headless:
      return OpenHeadlessDisplay(why);
    case DisplayKind::Window:
      return OpenWindowDisplay(settings, why);
    case DisplayKind::Terminal:
      return OpenTerminalDisplay(settings, why);
    case DisplayKind::Web:
      break;
  }
  why = "the page's canvas is in the web build only";
  return nullptr;
}

#endif
