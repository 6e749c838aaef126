#pragma once
#include <cstdint>
#include <cstring>

#include "platform/screen.h"

// Writes screen row `y` scaled by `scale` across: each pixel `scale`
// times, each colour index through `map` (`Pixel` bytes a pixel).
template <typename Map>
void ScaleRow(const Screen& screen, int y, int scale, uint8_t* out, Map map) {
  const uint8_t* pixels = screen.pixels[y];
  for (int x = 0; x < kScreenWidth; ++x) {
    for (int copy = 0; copy < scale; ++copy) {
      out = map(pixels[x] & 0x0F, out);
    }
  }
}

// True when screen rows [first, last] differ from `shown`'s.
inline bool RowsDiffer(const Screen& screen, const Screen& shown, int first, int last) {
  return std::memcmp(screen.pixels[first], shown.pixels[first],
                     static_cast<size_t>(last - first + 1) * kScreenWidth) != 0;
}
