#pragma once
#include <cstddef>
#include <vector>

#include "platform/window_host/picture_rect.h"

enum class WindowScale;  // display.h; not included, for the X files that include this

// The monitors a window covers, each an area of the window in its own
// coordinates, and where the picture goes on each: a desk of two monitors
// shows the picture twice, once whole on each, never one picture cut at
// the bezel.
using MonitorAreas = std::vector<PicturePlace>;

// The most monitors taken as they are; a list longer than this is absurd.
inline constexpr size_t kMostMonitors = 16;

// The monitors a windowing system reports, in the coordinates of a window
// of `width` x `height`: kept, in their order, when they make sense (the
// same area twice, as a mirrored monitor gives, counts once); otherwise
// (none, one of no size or reaching out of the window, two that overlap,
// more than kMostMonitors) the whole window as one monitor.
MonitorAreas SaneMonitors(MonitorAreas reported, int width, int height);

// The picture on each monitor, placed in the monitor's area as a window of
// that size would place it (PlacePicture: a whole scale or `Fit`, centred,
// shrunk where 1x does not fit), in the window's coordinates.
std::vector<PicturePlace> PlaceOnMonitors(const MonitorAreas& monitors, WindowScale scale);
