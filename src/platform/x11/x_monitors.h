#pragma once
#include <SDL_video.h>

#include "platform/window_host/monitors.h"

// Xlib's types, named here without Xlib.h, whose Screen would clash with
// the program's.
struct _XDisplay;
union _XEvent;

// The monitors of the X screen, in the root window's coordinates, as the
// server gives them: Xinerama's heads where it is active (a server made
// of several screens, as Xephyr +xinerama), which on a RandR server are
// its monitors too, else RandR 1.5's monitors; empty when the server has
// neither. Not yet checked: SaneMonitors is the caller's.
MonitorAreas XMonitors(_XDisplay* display);

// Asks the server to tell of monitors added, removed or resized (RandR's
// screen-change events), and tells them: true for such an event, which
// it hands to Xlib's RandR bookkeeping.
void WatchXMonitors(_XDisplay* display, unsigned long root);
bool IsXMonitorChange(_XDisplay* display, _XEvent& event);

// The same for the X screen of an SDL window, and the screen's area; false
// for a window on another video driver.
bool XMonitorsOf(SDL_Window* window, PicturePlace& screen, MonitorAreas& monitors);
