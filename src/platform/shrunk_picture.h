#pragma once
// Drawing the 640 x 480 picture at another size, shared by the displays
// that scale it themselves (the given window, the terminal's pictures).
// Each drawn pixel stands for a span of screen pixels each way; shrunk, it
// shows the highest colour index of its block, so that a lit pixel never
// vanishes because of where a sample fell (on the standard palette the
// higher indices are the brighter half).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/screen.h"

struct PixelSpan {
  int first, end;  // screen pixels [first, end)
};

// The spans of `drawnSize` drawn pixels across `screenSize` screen pixels:
// at least one screen pixel each; grown, several drawn pixels share one.
inline std::vector<PixelSpan> PixelSpans(int screenSize, int drawnSize) {
  std::vector<PixelSpan> spans(static_cast<size_t>(std::max(drawnSize, 0)));
  for (int i = 0; i < drawnSize; ++i) {
    if (drawnSize >= screenSize) {
      // Grown, each drawn pixel shows the screen pixel under its centre,
      // as a GPU's nearest sampling does: the blocks of a factor that is
      // not whole are then centred on the screen pixels' own places.
      int under = static_cast<int>((2 * int64_t{i} + 1) * screenSize / (2 * int64_t{drawnSize}));
      spans[static_cast<size_t>(i)] = {under, under + 1};
      continue;
    }
    int first = static_cast<int>(int64_t{i} * screenSize / drawnSize);
    int end = static_cast<int>(int64_t{i + 1} * screenSize / drawnSize);
    spans[static_cast<size_t>(i)] = {first, std::max(end, first + 1)};
  }
  return spans;
}

// The colour a drawn pixel shows: the highest index of its block.
inline uint8_t HighestIndex(const uint8_t (&indices)[kScreenHeight][kScreenWidth], PixelSpan rows,
                            PixelSpan columns) {
  uint8_t highest = 0;
  for (int sy = rows.first; sy < rows.end; ++sy) {
    for (int sx = columns.first; sx < columns.end; ++sx) {
      highest = std::max<uint8_t>(highest, indices[sy][sx] & 0x0F);
    }
  }
  return highest;
}
