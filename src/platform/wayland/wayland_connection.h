#pragma once

struct wl_display;

// The connection to the compositor failed (the compositor ended or
// crashed, the session went); SDL 2 tells it only as a quit. False for no
// connection at all.
bool WaylandConnectionLost(wl_display* display);

// The compositor takes buffers that a GPU renders (linux-dmabuf, or
// Mesa's older wl_drm), without which OpenGL can only be rendered in
// software. True for no connection at all.
bool WaylandTakesGpuBuffers(wl_display* display);

// The line that explains the end of the run.
inline constexpr char kWaylandConnectionLostReason[] =
    "the window is gone: the connection to the Wayland compositor was lost";
