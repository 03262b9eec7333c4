// Cost of one frame of the runtime: 2,000 components with per-frame and late handlers and 200 waiting
// sequences, plus the heap allocations made per frame once the frame has settled (goal: none).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/world.h"
#include "alloc_counter.h"

namespace sluice {
namespace {

class Busy : public Component {
  SLUICE_COMPONENT(Busy)
 public:
  float value = 0;
  void Update() override { value += Time::DeltaTime(); }
  void LateUpdate() override { value *= 0.999f; }
};

class Waiter : public Component {
  SLUICE_COMPONENT(Waiter)
 public:
  int wakes = 0;
  Sequence Loop(double period) {
    for (;;) {
      co_await Wait::Seconds(period);
      ++wakes;
      co_await Wait::NextFrame();
    }
  }
};

void BM_Frame(benchmark::State& state) {
  World world;
  for (int i = 0; i < 2000; ++i) world.CreateObject("busy")->AddComponent<Busy>();
  for (int i = 0; i < 200; ++i) {
    auto* w = world.CreateObject("waiter")->AddComponent<Waiter>();
    w->StartSequence(w->Loop(0.05 + 0.01 * (i % 10)));
  }
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);  // settle: lists and wait queues at capacity

  long long before = bench::AllocationCount();
  long long frames = 0;
  for (auto _ : state) {
    world.Step(1.0f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sluice

BENCHMARK_MAIN();
