#pragma once
#include <cstdint>

// Nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
// The library round() is a call per use and the frame loop rounds a few
// thousand times per frame, so this is done inline. x - trunc(x) is exact
// for every double below 2^31, so the result is the same as round()'s.
inline int32_t Round(double x) {
  int32_t whole = static_cast<int32_t>(x);
  double fraction = x - static_cast<double>(whole);
  if (fraction >= 0.5) {
    ++whole;
  } else if (fraction <= -0.5) {
    --whole;
  }
  return whole;
}
