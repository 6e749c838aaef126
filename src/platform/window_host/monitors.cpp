/*
 * Checks a reported monitor list against the window's size, then places one picture on each area
 * that results. SaneMonitors returns at least one area, falling back to the whole window.
 */
#include "platform/window_host/monitors.h"

#include <algorithm>
#include <cstdint>

#include "platform/display.h"
#include "platform/window_host/window_picture.h"

namespace {

bool Overlap(const PicturePlace& a, const PicturePlace& b) {
  // Edges that only touch do not count: areas spanning 0-100 and 100-200 are neighbours. The sums
  // fit an int because both areas have passed Inside.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const PicturePlace& area, int width, int height) {
  // Compared in 64 bits: a report's numbers may be anything.
  return area.width > 0 && area.height > 0 && area.x >= 0 && area.y >= 0 &&
         int64_t{area.x} + area.width <= width && int64_t{area.y} + area.height <= height;
}

}  // namespace

MonitorAreas SaneMonitors(MonitorAreas reported, int width, int height) {
  MonitorAreas whole{{0, 0, std::max(width, 0), std::max(height, 0)}};
  if (reported.empty() || reported.size() > kMostMonitors) {
    return whole;
  }
  MonitorAreas kept;
  for (const PicturePlace& area : reported) {
    if (!Inside(area, width, height)) {
      // One bad area discards the whole list, not just itself.
      return whole;
    }
    // Must precede the overlap test, since a repeated area would overlap its twin.
    if (std::find(kept.begin(), kept.end(), area) != kept.end()) {
      continue;  // mirrored
    }
    if (std::any_of(kept.begin(), kept.end(), [&](const PicturePlace& k) { return Overlap(k, area); })) {
      return whole;
    }
    kept.push_back(area);
  }
  return kept;
}

std::vector<PicturePlace> PlaceOnMonitors(const MonitorAreas& monitors, WindowScale scale) {
  std::vector<PicturePlace> places;
  places.reserve(monitors.size());
  for (const PicturePlace& monitor : monitors) {
    PicturePlace place = PlacePicture(monitor.width, monitor.height, scale);
    // PlacePicture counts from the monitor's own corner: 40 on a monitor starting at 800 becomes
    // 840.
    place.x += monitor.x;
    place.y += monitor.y;
    places.push_back(place);
  }
  return places;
}
