/*
 * Turns window captures back into 640 x 480 screens and finds the frame of a seeded run that they
 * show. A capture is sampled into a Shown, which is compared through the palette with the screens
 * of an engine stepped from its start until one agrees. Pictures of several monitors are cropped
 * to each area and take the same path, while shrunk pictures are checked block by block against a
 * given screen. The comparison looks at the sampled pixels alone, so a caller who cares about the
 * margins must test marginsBlack as well.
 */
#include "support/screen_match.h"

#include <algorithm>
#include <sstream>

#include "support/engine_fixture.h"
#include "platform/output/png_file.h"

Shown ReadScreen(const XSession::Picture& picture, const PicturePlace& place) {
  Shown shown;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      bool inside = x >= place.x && x < place.x + place.width && y >= place.y &&
                    y < place.y + place.height;
      if (!inside && picture.At(x, y) != 0) {
        shown.marginsBlack = false;
      }
    }
  }
  shown.rgb.resize(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The centre of the block, in whole pixels of the window.
      int wx = place.x + static_cast<int>((2 * x + 1) * int64_t{place.width} / (2 * kScreenWidth));
      // With place.height 960 and y = 1 this is 3 * 960 / 960 = 3, inside the block of rows 2 and
      // 3. The product is made in 64 bits before the division, so it keeps its fraction until the
      // end and cannot overflow an int.
      int wy = place.y + static_cast<int>((2 * y + 1) * int64_t{place.height} / (2 * kScreenHeight));
      shown.rgb[y * kScreenWidth + x] = picture.At(wx, wy);
    }
  }
  return shown;
}

Shown ReadScreen(const XSession::Picture& picture) {
  return ReadScreen(picture, PlacePicture(picture.width, picture.height));
}

bool SameScreen(const Shown& shown, const Screen& screen) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The match is exact, with no tolerance for a colour that is slightly off. The mask keeps
      // the index within 16 palette entries.
      if (shown.rgb[y * kScreenWidth + x] != kPaletteRgb[screen.pixels[y][x] & 0x0F]) {
        return false;
      }
    }
  }
  return true;
}

int32_t FindFrame(uint32_t seed, int32_t frames, const std::function<bool(const Screen&)>& matches,
                  const StartEffects& effects) {
  Engine engine(seed, effects);
  engine.s.platform.screen.trace = nullptr;
  // The screen is looked at only after a step, so frames count from 1 and 0 is free to mean that
  // none matched.
  for (int32_t frame = 1; frame <= frames; ++frame) {
    StepFrame(engine.s);
    if (matches(engine.s.platform.screen)) {
      return frame;
    }
  }
  return 0;
}

int32_t MatchingFrame(const Shown& shown, uint32_t seed, int32_t frames,
                      const StartEffects& effects) {
  return FindFrame(
      seed, frames, [&](const Screen& screen) { return SameScreen(shown, screen); }, effects);
}

// The shrunk picture stands for this screen: each lit screen pixel shows
// lit in the drawn pixel whose block holds it, and each drawn pixel shows
// the colour of a pixel in its block (black only where the block is).
bool ShrunkFrom(const XSession::Picture& picture, const PicturePlace& place, const Screen& screen) {
  for (int dy = 0; dy < place.height; ++dy) {
    for (int dx = 0; dx < place.width; ++dx) {
      // The block is half open: at a width of 320, dx = 1 covers screen columns 2 and 3 (x0 = 2,
      // x1 = 4). The max keeps at least one column or row in it when the division gives the same
      // number twice.
      int x0 = dx * kScreenWidth / place.width;
      int x1 = std::max(x0 + 1, (dx + 1) * kScreenWidth / place.width);
      int y0 = dy * kScreenHeight / place.height;
      int y1 = std::max(y0 + 1, (dy + 1) * kScreenHeight / place.height);
      uint32_t drawn = picture.At(place.x + dx, place.y + dy);
      bool anyLit = false;
      bool colourFound = false;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          uint8_t index = screen.pixels[y][x] & 0x0F;
          anyLit = anyLit || index != 0;
          colourFound = colourFound || (index != 0 && kPaletteRgb[index] == drawn);
        }
      }
      // One lit pixel decides for its block: indices 0, 0, 0, 7 demand the colour of 7, so a thin
      // line cannot vanish in the shrinking. An all-zero block demands black.
      if (anyLit ? !colourFound : drawn != 0) {
        return false;
      }
    }
  }
  return true;
}

XSession::Picture Crop(const XSession::Picture& picture, const PicturePlace& area) {
  XSession::Picture part;
  // An area that sticks out on any side gives the empty picture, not a clipped one; callers tell
  // it by its width.
  if (area.x < 0 || area.y < 0 || area.x + area.width > picture.width ||
      area.y + area.height > picture.height) {
    return part;
  }
  part.width = area.width;
  part.height = area.height;
  part.rgb.reserve(static_cast<size_t>(area.width) * area.height);
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      part.rgb.push_back(picture.At(x, y));
    }
  }
  return part;
}

OnMonitors FramesOnMonitors(const XSession::Picture& picture, const std::vector<PicturePlace>& monitors,
                            uint32_t seed, int32_t frames) {
  OnMonitors on;
  for (const PicturePlace& monitor : monitors) {
    XSession::Picture part = Crop(picture, monitor);
    Shown shown = part.width > 0 ? ReadScreen(part) : Shown{false, {}};
    // Each monitor adds exactly one entry, so frames[i] belongs to monitors[i]. An area that could
    // not be cropped counts as having bad margins and gets 0 without a run being played.
    on.frames.push_back(shown.marginsBlack ? MatchingFrame(shown, seed, frames) : 0);
  }
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      bool covered = std::any_of(monitors.begin(), monitors.end(), [&](const PicturePlace& m) {
        return x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height;
      });
      on.elsewhereBlack = on.elsewhereBlack && (covered || picture.At(x, y) == 0);
    }
  }
  return on;
}

std::string DescribeMonitors(const OnMonitors& on, const std::vector<PicturePlace>& monitors) {
  std::ostringstream text;
  for (size_t i = 0; i < on.frames.size() && i < monitors.size(); ++i) {
    const PicturePlace& m = monitors[i];
    PicturePlace place = PlacePicture(m.width, m.height);
    // The factor is a whole division: a picture 1280 wide prints 2x, and one narrower than 640
    // would print 0x.
    text << "monitor " << i << " (" << m.width << "x" << m.height << "+" << m.x << "+" << m.y
         << "): frame " << on.frames[i] << " at " << place.width / kScreenWidth << "x, at ("
         << m.x + place.x << ", " << m.y + place.y << ")\n";
  }
  return text.str();
}
