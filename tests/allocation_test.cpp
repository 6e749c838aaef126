// Counts every heap allocation of the process, to show the frame loop
// makes none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine_fixture.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(size_t size) {
  ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

TEST(FrameLoop, AllocatesNothing) {
  Engine e(2024);
  e.s.platform.screen.trace = nullptr;  // the test log itself would allocate
  for (int frame = 1; frame <= 400; frame += 37) {
    for (uint8_t key : {'s', 'f', 'u', 'a', 'x'}) {
      e.s.run.script.push_back({frame + key % 7, key});
    }
  }
  long before = allocations.load();
  for (int frame = 0; frame < 400; ++frame) {
    StepFrame(e.s);
  }
  EXPECT_EQ(allocations.load() - before, 0);
  // The counter itself works: a vector does allocate.
  std::vector<int> probe(10);
  EXPECT_GT(allocations.load() - before, 0);
}
