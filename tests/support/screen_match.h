#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/effect_table.h"
#include "platform/window_host/window_picture.h"
#include "support/x_session.h"

// What a window shows, read back as the 640 x 480 screen it stands for.
struct Shown {
  bool marginsBlack = true;   // nothing but black outside the picture
  std::vector<uint32_t> rgb;  // 640 x 480, row by row, 0xRRGGBB
};

// Reads the picture placed at `place`, each screen pixel at the centre of
// the block it is drawn as.
Shown ReadScreen(const XSession::Picture& picture, const PicturePlace& place);
// As the window places it by whole factors.
Shown ReadScreen(const XSession::Picture& picture);

// The window shows exactly this screen.
bool SameScreen(const Shown& shown, const Screen& screen);

// The first frame of a headless run of `seed` (with `effects` on at the
// start) among the first `frames` for which `matches` holds, or 0.
int32_t FindFrame(uint32_t seed, int32_t frames, const std::function<bool(const Screen&)>& matches,
                  const StartEffects& effects = {});

// The shrunk picture at `place` stands for this screen: each lit screen
// pixel shows lit in the drawn pixel whose block holds it, and each drawn
// pixel shows the colour of a pixel in its block (black only where the
// block is).
bool ShrunkFrom(const XSession::Picture& picture, const PicturePlace& place, const Screen& screen);

// The frame of a headless run of `seed` whose screen the window shows, or
// 0 when none of the first `frames` does.
int32_t MatchingFrame(const Shown& shown, uint32_t seed, int32_t frames,
                      const StartEffects& effects = {});

// The part of a picture that `area` covers.
XSession::Picture Crop(const XSession::Picture& picture, const PicturePlace& area);

// What each monitor of a picture that spans them shows: the frame of a
// headless run of `seed` that its area shows, placed there as a window of
// the monitor's size places it (0: none of the first `frames`, or not
// black around it); and whether all else, where no monitor is, is black.
struct OnMonitors {
  std::vector<int32_t> frames;
  bool elsewhereBlack = true;
};
// Every monitor shows the same frame, whole, and all else is black.
inline bool SameFrameOnEvery(const OnMonitors& on) {
  return on.elsewhereBlack && on.frames.size() >= 2 && on.frames[0] > 1 &&
         std::all_of(on.frames.begin(), on.frames.end(), [&](int32_t f) { return f == on.frames[0]; });
}
// One line for each monitor: the frame it shows, and at what factor and
// where a window of its size places the picture.
std::string DescribeMonitors(const OnMonitors& on, const std::vector<PicturePlace>& monitors);
OnMonitors FramesOnMonitors(const XSession::Picture& picture, const std::vector<PicturePlace>& monitors,
                            uint32_t seed, int32_t frames);
