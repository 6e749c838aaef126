#pragma once
#include <cstddef>

// A fixed array indexed from 1 to N, as the program's tables are counted.
template <typename T, size_t N>
struct OneBased {
  T items[N] = {};
  T& operator[](size_t index) { return items[index - 1]; }
  const T& operator[](size_t index) const { return items[index - 1]; }
  static constexpr size_t size() { return N; }
};

// A heap block of reals seen through 1-based indices.
struct RealTable {
  double* block = nullptr;
  double& operator[](size_t index) { return block[index - 1]; }
  const double& operator[](size_t index) const { return block[index - 1]; }
};
