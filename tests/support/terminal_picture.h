#pragma once
// Reading a terminal's picture back from the screen, and finding the frame
// of a seeded run it shows.
#include <cstdint>
#include <vector>

#include "platform/terminal/cell_picture_place.h"
#include "support/x_session.h"

// The palette index a screen colour shows. Sixel gives colours in whole
// percent, so 0xAA may come back as 0xAB: one step either way is the same
// colour. -1 for a colour that is none of the 16.
int PaletteIndex(uint32_t rgb);

// The picture as the terminal shows it, with each scaled pixel checked to
// be a solid square and everything around the picture black.
struct ShownPicture {
  bool solid = true;
  bool marginsBlack = true;
  int width = 0, height = 0;  // 640 x 480 at a whole scale, else the shrunk size
  std::vector<int> indices;
};

// Reads the picture placed at `place`, its top-left pixel at (left, top).
ShownPicture ReadPicture(const XSession::Picture& picture, const CellPicturePlace& place, int left,
                         int top);

// The first frame of the headless run of `seed` that `shown` is, within
// `frames`, or 0. A shrunk picture is compared with the screen shrunk:
// each of its pixels shows the highest colour index among the screen
// pixels that fall in it.
int32_t MatchingFrame(const ShownPicture& shown, uint32_t seed, int32_t frames);
