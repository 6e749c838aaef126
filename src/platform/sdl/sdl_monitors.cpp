/*
 * Finds the monitor rectangles and the screen enclosing them, then answers placement questions
 * from that stored result. Find asks the windowing system first and SDL second, and passes the
 * list through SaneMonitors. Holding and Within read what the last Find left, so a monitor change
 * shows only after another Find.
 */
#include "platform/sdl/sdl_monitors.h"

#include <algorithm>
#include <cstdint>

namespace {

// SDL's displays, where the windowing system tells nothing of its own.
MonitorAreas SdlDisplays(PicturePlace& screen) {
  MonitorAreas displays;
  int count = std::max(SDL_GetNumVideoDisplays(), 0);
  for (int i = 0; i < count && displays.size() <= kMostMonitors; ++i) {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(i, &bounds) == 0) {
      displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
  }
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  for (size_t i = 0; i < displays.size(); ++i) {
    const PicturePlace& d = displays[i];
    // The first display seeds the box; starting from zero would stretch it to the origin when
    // every display lies beyond it.
    left = i == 0 ? d.x : std::min(left, d.x);
    top = i == 0 ? d.y : std::min(top, d.y);
    right = i == 0 ? d.x + d.width : std::max(right, d.x + d.width);
    bottom = i == 0 ? d.y + d.height : std::max(bottom, d.y + d.height);
  }
  screen = {left, top, right - left, bottom - top};
  return displays;
}

int64_t DistanceSquared(const PicturePlace& area, int x, int y) {
  // Zero inside the area, whose far edge is exclusive: with x 100 and width 50, 149 gives 0 and
  // 150 gives 1.
  int64_t dx = x < area.x ? area.x - x : x >= area.x + area.width ? x - (area.x + area.width - 1) : 0;
  int64_t dy = y < area.y ? area.y - y : y >= area.y + area.height ? y - (area.y + area.height - 1) : 0;
  return dx * dx + dy * dy;
}

}  // namespace

void SdlMonitors::Find(SDL_Window* window) {
  MonitorAreas reported;
  if (!system_.Monitors(window, screen_, reported)) {
    reported = SdlDisplays(screen_);
  }
  // SaneMonitors gets only a width and height, so the areas are made relative to the screen's
  // corner, which may be negative, and shifted back afterwards.
  for (PicturePlace& area : reported) {
    area.x -= screen_.x;
    area.y -= screen_.y;
  }
  monitors_ = SaneMonitors(std::move(reported), screen_.width, screen_.height);
  for (PicturePlace& area : monitors_) {
    area.x += screen_.x;
    area.y += screen_.y;
  }
}

PicturePlace SdlMonitors::Holding(SDL_Window* window) const {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  auto nearest = std::min_element(monitors_.begin(), monitors_.end(), [&](const PicturePlace& a, const PicturePlace& b) {
    return DistanceSquared(a, x + width / 2, y + height / 2) < DistanceSquared(b, x + width / 2, y + height / 2);
  });
  // An empty list gives end(), which must be ruled out before it is read.
  if (nearest != monitors_.end() && nearest->width > 0 && nearest->height > 0) {
    return *nearest;
  }
  // Nothing told of any monitor: the window's display, as SDL has it.
  SDL_Rect bounds{x, y, width, height};
  // A failed display index (negative) becomes display 0.
  SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds);
  return {bounds.x, bounds.y, bounds.w, bounds.h};
}

MonitorAreas SdlMonitors::Within(const PicturePlace& area) const {
  MonitorAreas within;
  for (const PicturePlace& monitor : monitors_) {
    // A monitor at x 1920 lands at 0 in a window at 1920.
    within.push_back({monitor.x - area.x, monitor.y - area.y, monitor.width, monitor.height});
  }
  return SaneMonitors(std::move(within), area.width, area.height);
}
