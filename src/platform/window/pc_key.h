#pragma once
#include <cstdint>

// One key as a PC keyboard hands it to the program: a character code, or
// an extended key, which reaches the program as 0 and then `code`.
struct PcKey {
  uint8_t code = 0;
  bool extended = false;
  bool operator==(const PcKey&) const = default;
};
