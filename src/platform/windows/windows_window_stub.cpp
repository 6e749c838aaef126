// Until the Win32 window is built in, the window display does not open,
// and the headless display and the output files serve alone.
#include "platform/display.h"

std::unique_ptr<DisplayDevice> OpenWindowDisplay(const DisplaySettings&, std::string& why) {
  why = "this build has no window display yet";
  return nullptr;
}
