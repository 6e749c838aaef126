#pragma once

// A rectangle of a window's drawing area: where a picture goes, or a
// monitor's part of the window.
struct PicturePlace {
  int x, y, width, height;
  bool operator==(const PicturePlace&) const = default;
};
