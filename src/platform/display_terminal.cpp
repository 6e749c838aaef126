// Placeholder until the terminal device is built.
#include "platform/display.h"

std::unique_ptr<DisplayDevice> OpenTerminalDisplay(std::string& why) {
  why = "this build has no terminal display";
  return nullptr;
}
