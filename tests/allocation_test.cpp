// Counts every heap allocation of the process, to show the frame loop
// makes none.
#include <gtest/gtest.h>

#include <vector>

#include "support/counted_allocations.h"
#include "support/engine_fixture.h"

TEST(FrameLoop, AllocatesNothing) {
  Engine e(2024);
  e.s.platform.screen.trace = nullptr;  // the test log itself would allocate
  for (int frame = 1; frame <= 400; frame += 37) {
    for (uint8_t key : {'s', 'f', 'u', 'a', 'x'}) {
      e.s.run.script.push_back({frame + key % 7, key});
    }
  }
  long before = allocations;
  for (int frame = 0; frame < 400; ++frame) {
    StepFrame(e.s);
  }
  EXPECT_EQ(allocations - before, 0);
  // The counter itself works: a vector does allocate.
  std::vector<int> probe(10);
  EXPECT_GT(allocations - before, 0);
}
