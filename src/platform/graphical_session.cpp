/*
 * Reports a graphical session when either display variable is set and not empty.
 */
#include <cstdlib>

#include "platform/display.h"

bool GraphicalSessionPresent() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}
