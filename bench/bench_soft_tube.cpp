// Frame cost of the soft tube scene (a ten-segment tube pinned at both ends, its walls re-shaped
// every frame), headless, and the heap allocations per frame once it has settled.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/assets.h"
#include "engine/world.h"

namespace {

void BM_SoftTubeFrame(benchmark::State& state) {
  sluice::AssetLibrary library;
  sluice::World world;
  if (!library.LoadScene("scenes/SoftTube", &world)) {
    state.SkipWithError("scenes/SoftTube did not load");
    return;
  }
  world.RunFor(2.0);  // let the tube settle and every buffer reach its size
  long long frames = 0;
  const long long before = sluice::bench::AllocationCount();
  for (auto _ : state) {
    world.Step(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(sluice::bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SoftTubeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
