#pragma once

struct wl_display;

// The connection to the compositor failed (the compositor ended or
// crashed, the session went); SDL 2 tells it only as a quit. False for no
// connection at all.
bool WaylandConnectionLost(wl_display* display);

// The line that explains the end of the run.
inline constexpr char kWaylandConnectionLostReason[] =
    "the window is gone: the connection to the Wayland compositor was lost";
