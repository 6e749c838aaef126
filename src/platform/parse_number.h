#pragma once
#include <charconv>
#include <cstdint>
#include <string_view>

// A whole number from `low` to `high`, digits only (no sign, no blanks),
// as the command line and the screensaver's settings take them.
template <typename Number>
bool ParseNumber(std::string_view text, Number low, Number high, Number& value) {
  if (text.empty() || text.front() == '+' || text.front() == '-') {
    return false;
  }
  uint64_t parsed = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (status != std::errc() || end != text.data() + text.size() || parsed < uint64_t(low) ||
      parsed > uint64_t(high)) {
    return false;
  }
  value = static_cast<Number>(parsed);
  return true;
}
