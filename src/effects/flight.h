#pragma once
#include "platform/rounding.h"

// Where a thrown drop stands at clock t, one unit of distance being 10
// pixels: `across` to the right and `height` upward of its start. The
// products are formed in this order on purpose; other orders round
// differently.
struct FlightOffset {
  int32_t across;
  int32_t height;
};

inline FlightOffset FlightAt(double vx, double vy, double t) {
  return {Round((10 * vx) * t), Round(((vy * t) - ((4.9 * t) * t)) * 10)};
}
