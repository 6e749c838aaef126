#pragma once
#include <memory>
#include <string>
#include <vector>

#include "driver/program.h"

// A started program on the in-memory display, every pixel write logged.
struct Engine {
  std::unique_ptr<State> owner = std::make_unique<State>();
  State& s = *owner;
  std::vector<PixelWrite> writes;

  explicit Engine(uint32_t seed = 1, const StartEffects& effects = {}) {
    s.run.display = DisplayKind::Headless;
    s.run.seedGiven = true;
    s.run.seed = seed;
    s.run.startEffects = effects;
    std::string why;
    Startup(s, why);
    s.platform.screen.trace = &writes;
  }

  uint8_t Pixel(int x, int y) const { return s.platform.screen.pixels[y][x]; }

  // The pixel writes made by `action`, in order.
  template <typename Action>
  std::vector<PixelWrite> WritesOf(Action action) {
    writes.clear();
    action();
    return writes;
  }
};

// Sets the generator so that its next raw state is `next`: the next
// Random(n) then gives (next * n) >> 32.
inline void PrimeRandom(State& s, uint32_t next) {
  // The multiplier is odd, so it has an inverse mod 2^32 (Newton's method).
  uint32_t a = 134775813u;
  uint32_t inverse = a;
  for (int i = 0; i < 5; ++i) {
    inverse *= 2u - a * inverse;
  }
  s.platform.random.seed = (next - 1u) * inverse;
}

// The raw state that makes Random(n) give `value`.
inline uint32_t StateGiving(uint32_t value, uint32_t n) {
  return static_cast<uint32_t>(((static_cast<uint64_t>(value) << 32) + n - 1) / n);
}

// A glyph's pixels as offsets from its centre, in drawing order.
inline std::vector<PixelWrite> Glyph(int x, int y, uint8_t colour,
                                     std::initializer_list<std::pair<int, int>> offsets) {
  std::vector<PixelWrite> pixels;
  for (auto [dx, dy] : offsets) {
    pixels.push_back({static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy), colour});
  }
  return pixels;
}

inline std::vector<PixelWrite> HeadGlyph(int x, int y, uint8_t colour) {
  return Glyph(x, y, colour, {{0, -2}, {0, -1}, {1, 0}, {-1, 0}, {0, 0}, {0, 1}, {1, 1}, {-1, 1}});
}

inline std::vector<PixelWrite> SparkGlyph(int x, int y, uint8_t colour) {
  return Glyph(x, y, colour, {{1, -1}, {-1, -1}, {0, 0}, {1, 1}, {-1, 1}});
}
