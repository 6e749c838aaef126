#include "platform/x11/visual_pixels.h"

#include <X11/Xutil.h>

#include <bit>

#include "platform/palette.h"

namespace {

// A colour channel of 8 bits as `mask` holds it: scaled to the mask's bits,
// rounded (a 15- or 16-bit screen has 5 or 6, a 30-bit one 10).
uint32_t InMask(uint32_t channel, unsigned long mask) {
  int shift = std::countr_zero(mask);
  auto largest = static_cast<uint32_t>(mask >> shift);
  return static_cast<uint32_t>((channel * largest + 127) / 255) << shift;
}

}  // namespace

// The 16 colours as the visual's pixel values. Bits of the depth beyond the
// colours' are alpha (a 32-bit ARGB window): all set, so that nothing is
// transparent under a compositor, the margins' black included.
std::array<uint32_t, 16> PixelsOf(const Visual& visual, unsigned depth) {
  uint64_t depthBits = depth >= 32 ? 0xFFFFFFFFu : (uint64_t{1} << depth) - 1;
  auto alpha = static_cast<uint32_t>(depthBits & ~(visual.red_mask | visual.green_mask | visual.blue_mask));
  std::array<uint32_t, 16> pixels{};
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint32_t rgb = kPaletteRgb[i];
    pixels[i] = alpha | InMask(rgb >> 16, visual.red_mask) | InMask((rgb >> 8) & 0xFF, visual.green_mask) |
                InMask(rgb & 0xFF, visual.blue_mask);
  }
  return pixels;
}

// True colour of 15 bits or more, each channel's bits together.
bool DrawableVisual(const Visual& visual, int depth) {
  auto together = [](unsigned long mask) {
    return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1);
  };
  return visual.c_class == TrueColor && depth >= 15 && together(visual.red_mask) &&
         together(visual.green_mask) && together(visual.blue_mask);
}
