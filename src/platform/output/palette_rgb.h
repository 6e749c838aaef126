#pragma once
#include <cstdint>

// The standard 16-colour palette as 0xRRGGBB, as the files and the
// terminal pictures show it.
extern const uint32_t kPaletteRgb[16];
