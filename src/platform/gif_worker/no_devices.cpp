// The GIF worker replays runs with the headless display only: it has no
// canvas to open.
#include "platform/display.h"

std::unique_ptr<DisplayDevice> OpenWebDisplay(std::string& why) {
  why = "the GIF worker has no canvas";
  return nullptr;
}
