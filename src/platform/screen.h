#pragma once
#include <cstdint>
#ifdef PARTICLES_PIXEL_TRACE
#include <vector>
#endif

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// One set-pixel call as the caller made it, before clipping.
struct PixelWrite {
  int16_t x;
  int16_t y;
  uint8_t colour;
  bool operator==(const PixelWrite&) const = default;
};

// Video memory: one colour index per pixel. Like the four bit planes of a
// 16-colour adapter it keeps only the low 4 bits of a colour, so 16 shows
// as black.
struct Screen {
  bool open = false;
  uint8_t pixels[kScreenHeight][kScreenWidth] = {};
#ifdef PARTICLES_PIXEL_TRACE
  // Test builds log every call here when set.
  std::vector<PixelWrite>* trace = nullptr;
#endif
};

// Drawing on a screen that never opened: report it as the graphics
// library does and end the program with status 1.
[[noreturn]] void GraphicsNotInitialized();

// The one drawing primitive. Coordinates are 16-bit: a sum beyond 16 bits
// wraps as the program's integers do. Pixels off the screen are ignored,
// never wrapped onto it. Every coordinate the effects compute lies well
// inside 16 bits, so the wrap is left to the rare off-screen path, and the
// common path is one unsigned compare per axis and a store.
inline void PutPixel(Screen& screen, int32_t x, int32_t y, uint8_t colour) {
  if (!screen.open) {
    GraphicsNotInitialized();
  }
#ifdef PARTICLES_PIXEL_TRACE
  if (screen.trace != nullptr) {
    screen.trace->push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), colour});
  }
#endif
  // Computed before the test, so that the compiler can share it between
  // the calls of a glyph that all draw in the same colour.
  uint8_t planes = colour & 0x0F;
  auto column = static_cast<uint32_t>(x);
  auto row = static_cast<uint32_t>(y);
  if (column < kScreenWidth && row < kScreenHeight) {
    screen.pixels[row][column] = planes;
    return;
  }
  auto column16 = static_cast<uint16_t>(x);
  auto row16 = static_cast<uint16_t>(y);
  if (column16 < kScreenWidth && row16 < kScreenHeight) {
    screen.pixels[row16][column16] = planes;
  }
}
