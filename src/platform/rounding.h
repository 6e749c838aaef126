#pragma once
#include <cstdint>

// Nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
//
// The frame loop rounds a few thousand times per frame, so this is done
// inline, without branches (their outcome would be a coin toss) and without
// the library call. With x = n + f, n its whole part, trunc(2x) is 2n plus
// 1 exactly when f >= 1/2 (minus 1 when f <= -1/2), so trunc(2x) - trunc(x)
// is n rounded half away from zero. Doubling is exact, so no sum can round
// up by accident as x + 0.5 does for 0.49999999999999994.
inline int32_t Round(double x) {
  return static_cast<int32_t>(static_cast<int64_t>(x + x) - static_cast<int64_t>(x));
}
