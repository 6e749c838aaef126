// How fast the frame loop runs with every effect on, on the in-memory
// display: the figure the exit report prints, without its whole seconds.
#include <benchmark/benchmark.h>

#include <memory>

#include "driver/program.h"

namespace {

std::unique_ptr<State> StartedProgram(uint32_t seed) {
  auto s = std::make_unique<State>();
  s->run.display = DisplayKind::Headless;
  s->run.seedGiven = true;
  s->run.seed = seed;
  std::string why;
  Startup(*s, why);
  // Past the first frames, when every effect is in full flight.
  for (int frame = 0; frame < 500; ++frame) {
    StepFrame(*s);
  }
  return s;
}

void BM_FrameLoop(benchmark::State& bench) {
  auto s = StartedProgram(1);
  for (auto _ : bench) {
    StepFrame(*s);
  }
  bench.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameLoop)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
