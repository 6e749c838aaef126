#include "platform/wayland/wayland_connection.h"

#include <wayland-client.h>

bool WaylandConnectionLost(wl_display* display) {
  return display != nullptr && wl_display_get_error(display) != 0;
}
