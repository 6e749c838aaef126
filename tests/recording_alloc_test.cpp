// The recorder's work in the frame loop allocates nothing: every buffer is
// taken when the recording opens. giflib allocates with malloc, which is
// counted, in the sanitizer build too.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/counted_allocations.h"
#include "support/engine_fixture.h"
#include "platform/output/run_outputs.h"
#include "support/child_process.h"
#include "support/files.h"

TEST(RecordingFrameLoop, AllocatesNothing) {
  Engine e(2024);
  e.s.platform.screen.trace = nullptr;  // the test log itself would allocate
  for (int frame = 3; frame <= 300; frame += 29) {
    e.s.run.script.push_back({frame, static_cast<uint8_t>("sfua"[frame % 4])});
  }
  std::string folder = TemporaryFolder();
  RunOutputs outputs({"", folder + "/run.gif", 2, folder + "/run.txt"});
  std::string error;
  e.s.run.observers = outputs.Observers();
  for (FrameObserver* observer : e.s.run.observers) {
    ASSERT_TRUE(observer->RunStarted(e.s.run, *e.s.device, error)) << error;
  }
  long before = allocations;
  for (int frame = 0; frame < 300; ++frame) {
    StepFrame(e.s);
  }
  EXPECT_EQ(allocations - before, 0);
  std::vector<std::string> errors;
  for (FrameObserver* observer : e.s.run.observers) {
    observer->RunEnded(e.s.platform.screen, e.s.seed, e.s.frameCount, errors);
  }
  EXPECT_TRUE(errors.empty());
  EXPECT_GT(allocations - before, 0) << "the counter works: saving the run allocates";
}
