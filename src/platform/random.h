#pragma once
#include <cstdint>

// The program's one random sequence: a 32-bit linear congruential
// generator, seed := seed * 134775813 + 1 (mod 2^32), whose result for n
// is the high word of seed * n.
struct RandomGenerator {
  uint32_t seed = 0;
};

// A whole number in 0 .. n - 1, for n >= 1.
inline int32_t Random(RandomGenerator& generator, uint32_t n) {
  generator.seed = generator.seed * 134775813u + 1u;
  return static_cast<int32_t>((static_cast<uint64_t>(generator.seed) * n) >> 32);
}

// A seed from the time of day, for runs that are not given one.
uint32_t SeedFromTimeOfDay();
