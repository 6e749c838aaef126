// The terminal display draws with ncurses, sixel and kitty pictures: none of
// that is built for Windows, whose own window serves instead.
#include "platform/display.h"

std::unique_ptr<DisplayDevice> OpenTerminalDisplay(const DisplaySettings&, std::string& why) {
  why = "the terminal display is not part of the Windows build";
  return nullptr;
}
