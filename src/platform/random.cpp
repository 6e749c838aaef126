#include "platform/random.h"

#include <chrono>

uint32_t SeedFromTimeOfDay() {
  using namespace std::chrono;
  auto now = system_clock::now().time_since_epoch();
  auto micros = static_cast<uint64_t>(duration_cast<microseconds>(now).count());
  // Fold the whole count so that runs started within the same second differ.
  return static_cast<uint32_t>(micros ^ (micros >> 32));
}
