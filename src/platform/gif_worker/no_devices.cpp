// The GIF worker replays runs with the headless display only: it has no
// window and no terminal to open.
#include "platform/display.h"

std::unique_ptr<DisplayDevice> OpenWindowDisplay(const DisplaySettings&, std::string& why) {
  why = "the GIF worker has no window";
  return nullptr;
}

std::unique_ptr<DisplayDevice> OpenTerminalDisplay(const DisplaySettings&, std::string& why) {
  why = "the GIF worker has no terminal";
  return nullptr;
}
