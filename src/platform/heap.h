#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// The heap service. Blocks are owned here and live until the program ends.
// A request that cannot be met stops the program with run-time error 203.
struct Heap {
  static constexpr int kMaxBlocks = 4;
  size_t bytesAvailable = SIZE_MAX;  // a test may lower it to force the failure
  std::unique_ptr<double[]> blocks[kMaxBlocks];
  int blockCount = 0;
};

// A zeroed block of `count` reals; `place` names the caller in the report.
double* AllocateReals(Heap& heap, size_t count, const char* place);
