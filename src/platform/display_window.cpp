// Placeholder until the window device is built.
#include "platform/display.h"

std::unique_ptr<DisplayDevice> OpenWindowDisplay(std::string& why) {
  why = "this build has no window display";
  return nullptr;
}
