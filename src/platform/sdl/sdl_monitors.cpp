#include "platform/sdl/sdl_monitors.h"

#include <algorithm>
#include <cstdint>

namespace {

// SDL's displays, where the windowing system tells nothing of its own.
MonitorAreas SdlDisplays(PictureRect& screen) {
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
    const PictureRect& d = displays[i];
    left = i == 0 ? d.x : std::min(left, d.x);
    top = i == 0 ? d.y : std::min(top, d.y);
    right = i == 0 ? d.x + d.width : std::max(right, d.x + d.width);
    bottom = i == 0 ? d.y + d.height : std::max(bottom, d.y + d.height);
  }
  screen = {left, top, right - left, bottom - top};
  return displays;
}

int64_t DistanceSquared(const PictureRect& area, int x, int y) {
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
  for (PictureRect& area : reported) {
    area.x -= screen_.x;
    area.y -= screen_.y;
  }
  monitors_ = SaneMonitors(std::move(reported), screen_.width, screen_.height);
  for (PictureRect& area : monitors_) {
    area.x += screen_.x;
    area.y += screen_.y;
  }
}

PictureRect SdlMonitors::Holding(SDL_Window* window) const {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  auto nearest = std::min_element(monitors_.begin(), monitors_.end(), [&](const PictureRect& a, const PictureRect& b) {
    return DistanceSquared(a, x + width / 2, y + height / 2) < DistanceSquared(b, x + width / 2, y + height / 2);
  });
  if (nearest != monitors_.end() && nearest->width > 0 && nearest->height > 0) {
    return *nearest;
  }
  // Nothing told of any monitor: the window's display, as SDL has it.
  SDL_Rect bounds{x, y, width, height};
  SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds);
  return {bounds.x, bounds.y, bounds.w, bounds.h};
}

MonitorAreas SdlMonitors::Within(const PictureRect& area) const {
  MonitorAreas within;
  for (const PictureRect& monitor : monitors_) {
    within.push_back({monitor.x - area.x, monitor.y - area.y, monitor.width, monitor.height});
  }
  return SaneMonitors(std::move(within), area.width, area.height);
}
