#pragma once
#include <string>
#include <vector>

#include "platform/window_host/picture_rect.h"
#include "support/xvfb_server.h"

// Two monitors of different sizes side by side on one X screen, as a desk
// has them: Xephyr with Xinerama, its screens 1920 x 1080 and 1024 x 768
// (the root 2944 x 1080), inside a private Xvfb large enough to hold both.
class XephyrServer {
 public:
  // Xephyr and Xvfb are on the PATH.
  static bool Installed();

  bool Start(std::string& error);
  // Instead: one monitor of 1920 x 1080 that RandR can resize while the
  // server runs (xrandr -s), as a monitor's mode is changed.
  bool StartResizable(std::string& error);
  const std::string& Name() const { return xephyr_.Name(); }

  // The monitors, in the root window's coordinates.
  static std::vector<PicturePlace> Monitors() { return {{0, 0, 1920, 1080}, {1920, 0, 1024, 768}}; }
  static constexpr int kRootWidth = 2944;
  static constexpr int kRootHeight = 1080;

 private:
  XvfbServer host_;
  XvfbServer xephyr_;  // started as Xvfb is, on the host's display
};
