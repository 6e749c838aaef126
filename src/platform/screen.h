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

// The one drawing primitive. Pixels off the screen are ignored, never
// wrapped; the unsigned compare covers negative coordinates too.
inline void PutPixel(Screen& screen, int16_t x, int16_t y, uint8_t colour) {
  if (!screen.open) {
    GraphicsNotInitialized();
  }
#ifdef PARTICLES_PIXEL_TRACE
  if (screen.trace != nullptr) {
    screen.trace->push_back({x, y, colour});
  }
#endif
  if (static_cast<uint16_t>(x) < kScreenWidth && static_cast<uint16_t>(y) < kScreenHeight) {
    screen.pixels[y][x] = colour & 0x0F;
  }
}
