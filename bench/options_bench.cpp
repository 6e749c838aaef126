// Parsing many --keys options, as a saved run of many keys brings them:
// the time must grow as n log n at most (10^5 options well under a second).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "entry/options.h"

namespace {

void BM_ParseManyKeyOptions(benchmark::State& state) {
  auto count = static_cast<int>(state.range(0));
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) {
    words.push_back("--keys");
    words.push_back(std::to_string(count - i) + ":x");  // the worst order: backwards
  }
  std::vector<const char*> argv = {"particles"};
  for (const std::string& word : words) {
    argv.push_back(word.c_str());
  }
  for (auto _ : state) {
    Options options;
    std::string error;
    bool parsed = ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_ParseManyKeyOptions)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
