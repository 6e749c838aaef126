#pragma once

struct wl_display;
struct wl_event_queue;
struct wl_registry;

// The connection to the compositor failed (the compositor ended or
// crashed, the session went); SDL 2 tells it only as a quit. False for no
// connection at all.
bool WaylandConnectionLost(wl_display* display);

// The compositor's globals announced on `queue` (a queue of the caller's
// own, apart from SDL's), or null when there is no queue or no registry.
wl_registry* RegistryOnQueue(wl_display* display, wl_event_queue* queue);

// The compositor takes buffers that a GPU renders (linux-dmabuf, or
// Mesa's older wl_drm), without which OpenGL can only be rendered in
// software. True for no connection at all.
bool WaylandTakesGpuBuffers(wl_display* display);

// The line that explains the end of the run.
inline constexpr char kWaylandConnectionLostReason[] =
    "the window is gone: the connection to the Wayland compositor was lost";
