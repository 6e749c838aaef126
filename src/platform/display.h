#pragma once
#include <memory>
#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"

// Which device shows the screen. `Web` is the page's canvas, the one
// display of the web build.
enum class DisplayKind { Auto, Headless, Window, Terminal, Web };

// How the window and the terminal show the screen, as the command line
// asks. The headless display takes none of it.
enum class WindowScale { Integer, Fit };
// How the window draws: OpenGL where the GPU renders it, the program's own
// drawing through shared memory where OpenGL is rendered in software
// (auto); or one of the two whatever the machine has.
enum class WindowRenderer { Auto, Gpu, Software };
enum class TerminalMode { Auto, Sixel, Kitty, Braille, Blocks };

struct DisplaySettings {
  bool fullscreen = false;   // the window starts full screen
  bool screensaver = false;  // full screen, no pointer, any input ends the run
  WindowScale scale = WindowScale::Integer;
  WindowRenderer renderer = WindowRenderer::Auto;
  unsigned long windowId = 0;  // draw into this X window instead of opening one
  bool rootWindow = false;     // draw into the root window
  TerminalMode terminalMode = TerminalMode::Auto;
};

// What a device reports back from a frame.
struct DeviceEvents {
  bool closeRequested = false;  // the user closed the window: end as Esc does
  bool lost = false;            // the device went away; `lostReason` says how
  const char* lostReason = "";
};

// A device that shows the screen: a window, a terminal, or nothing at all.
// Opening is the factory's business (below); closing is destruction, which
// must give the device back as it was found.
class DisplayDevice {
 public:
  virtual ~DisplayDevice() = default;
  // Whether the animation itself is drawn on the terminal, which then has
  // no room for anything else (a progress bar).
  virtual bool DrawsOnTerminal() const { return false; }

  // Called once a frame, just before the keyboard is polled. Shows the
  // screen when a new picture is due and moves typed keys into the buffer.
  // Never waits.
  virtual void Update(const Screen& screen, KeyBuffer& keys, DeviceEvents& events) = 0;
};

// Each factory opens its device, or returns null with `why` set. Each is
// defined in its display's folder; a build links the displays it has
// (display_choice.cpp says which).
std::unique_ptr<DisplayDevice> OpenHeadlessDisplay(std::string& why);
std::unique_ptr<DisplayDevice> OpenWindowDisplay(const DisplaySettings& settings, std::string& why);
std::unique_ptr<DisplayDevice> OpenTerminalDisplay(const DisplaySettings& settings, std::string& why);
std::unique_ptr<DisplayDevice> OpenWebDisplay(std::string& why);

// The display a run asks for, through its factory. `Auto` takes the window
// where there is a graphical session, else the terminal, and says why
// neither opened when both fail.
std::unique_ptr<DisplayDevice> OpenDisplay(DisplayKind kind, const DisplaySettings& settings,
                                           std::string& why);

// DISPLAY or WAYLAND_DISPLAY names a session a window can open on; where
// neither does, this says so.
bool GraphicalSessionPresent();
inline constexpr char kNoGraphicalSession[] =
    "no graphical session (DISPLAY and WAYLAND_DISPLAY are unset)";
