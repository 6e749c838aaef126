/*
 * Asks the X server for its monitors and turns the answer into plain areas. Xinerama is asked
 * first and RandR only when that gives nothing. For changes, the caller selects RandR events once,
 * passes its events through the check, and queries again when one matches. The SDL entry point
 * does a single query on the window's own display.
 */
#include "platform/x11/x_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/sdl_x_window.h"

namespace {

MonitorAreas XineramaHeads(Display* display) {
  MonitorAreas areas;
  int base = 0;
  int error = 0;
  if (!XineramaQueryExtension(display, &base, &error) || !XineramaIsActive(display)) {
    return areas;
  }
  int count = 0;
  XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
  for (int i = 0; heads != nullptr && i < count && areas.size() <= kMostMonitors; ++i) {
    areas.push_back({heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
  }
  if (heads != nullptr) {
    XFree(heads);
  }
  return areas;
}

bool RandrMonitorsThere(Display* display) {
  int base = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // XRRGetMonitors needs RandR 1.5: a server answering 1.4 is refused, 1.5 or 2.0 passes.
  return XRRQueryExtension(display, &base, &error) && XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 5));
}

MonitorAreas RandrMonitors(Display* display) {
  MonitorAreas areas;
  if (!RandrMonitorsThere(display)) {
    return areas;
  }
  int count = 0;
  // True asks for active monitors only. The array is Xlib's, so it is freed below once copied.
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  // One more than the most taken is enough to say the list is absurd.
  for (int i = 0; monitors != nullptr && i < count && areas.size() <= kMostMonitors; ++i) {
    areas.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
  }
  if (monitors != nullptr) {
    XRRFreeMonitors(monitors);
  }
  return areas;
}

}  // namespace

MonitorAreas XMonitors(Display* display) {
  MonitorAreas heads = XineramaHeads(display);
  return heads.empty() ? RandrMonitors(display) : heads;
}

void WatchXMonitors(Display* display, Window root) {
  int base = 0;
  int error = 0;
  if (XRRQueryExtension(display, &base, &error)) {
    XRRSelectInput(display, root, RRScreenChangeNotifyMask);
  }
}

bool IsXMonitorChange(Display* display, XEvent& event) {
  int base = 0;
  int error = 0;
  // Extension event numbers start at a base the server assigns, so the type can only be compared
  // after the query.
  if (!XRRQueryExtension(display, &base, &error) || event.type != base + RRScreenChangeNotify) {
    return false;
  }
  // Without this, Xlib's stored screen size, which DisplayWidth and DisplayHeight return, would
  // stay at the old value.
  XRRUpdateConfiguration(&event);
  return true;
}

bool XMonitorsOf(SDL_Window* window, PicturePlace& screen, MonitorAreas& monitors) {
  SDL_SysWMinfo info;
  // On false both outputs are left as the caller had them.
  if (!SdlXWindowInfo(window, info)) {
    return false;
  }
  Display* display = info.info.x11.display;
  screen = {0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
  monitors = XMonitors(display);
  return true;
}
