// The liquids on the game scene, release build:
//   BM_SprayingFrame          the busiest case: four open mouths, one per droplet tag, spraying onto the
//                             figures of level 3 for a minute first, so that every pool is in flight at
//                             its full size; then whole headless frames. Counters: frame_us, physics_us
//                             (the physics steps of the same frames, with their contact reports),
//                             frame_over_physics (goal: at most 1.5), allocs_per_frame over the whole
//                             frame (goal: none), droplets_active.
//   BM_FlowRecomputeLargest   one full flow computation (SetStatusForAllMouth, trigger runs included)
//                             of the catalogued level with the most mouths (goal: under 1% of a
//                             16.7 ms frame, 167 us).

#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <memory>

#include "alloc_counter.h"
#include "game_scene.h"
#include "core/game.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "liquid/water_mouth.h"
#include "liquid/water_pool.h"

namespace sluice {
namespace {

using Clock = std::chrono::steady_clock;
using bench::kFrame;

// Times each physics step of a frame: its FixedUpdate is the last of the step's handlers (the
// component is made last), and a sequence resumed after the step and its reports reads the clock.
class PhysicsTimer : public Component {
  SLUICE_COMPONENT(PhysicsTimer)
 public:
  double seconds = 0;
  void FixedUpdate() override { start_ = Clock::now(); }
  Sequence Watch() {
    for (;;) {
      co_await Wait::FixedStep();
      seconds += std::chrono::duration<double>(Clock::now() - start_).count();
    }
  }

 private:
  Clock::time_point start_;
};

using bench::GameScene;

int ActiveDroplets() {
  int n = 0;
  if (WaterPool* pool = WaterPool::Instance())
    for (auto& [tag, queue] : pool->poolDictionary)
      for (auto& d : queue.droplets) n += d && d->Owner().IsActiveSelf() ? 1 : 0;
  return n;
}

void BM_SprayingFrame(benchmark::State& state) {
  GameScene scene;
  Game::Instance->LoadMap(3);
  scene.world.Step(kFrame);
  Map* map = Game::Instance->currentPlayingMap.Get();
  map->isEndGame = true;  // the figures take every hit, but the level is never decided and torn down
  // Four open mouths, one per liquid tag: the first four of the level that have a spray direction.
  const SprayStatus kinds[] = {SprayStatus::lavie, SprayStatus::acid, SprayStatus::pruple, SprayStatus::poison};
  size_t opened = 0;
  for (const Ref<WaterMouth>& ref : map->waterMouths) {
    WaterMouth* m = ref.Get();
    if (!m || !m->sprayDirection || opened == std::size(kinds)) continue;
    m->connectingMouth = nullptr;
    m->sprayStatusS = {kinds[opened++]};
  }
  if (opened < std::size(kinds)) {
    state.SkipWithError("level 3 has fewer than four mouths that can spray");
    return;
  }
  for (int i = 0; i < 60 * 60; ++i) scene.world.Step(kFrame);

  auto* timer = scene.world.CreateObject("PhysicsTimer")->AddComponent<PhysicsTimer>();
  timer->StartSequence(timer->Watch());
  scene.world.Step(kFrame);
  timer->seconds = 0;
  long long before = bench::AllocationCount();
  long long frames = 0;
  double frameSeconds = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    scene.world.Step(kFrame);
    frameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++frames;
  }
  // Read before the counters are written: their map allocates.
  const double allocs = static_cast<double>(bench::AllocationCount() - before);
  const double n = static_cast<double>(frames);
  state.counters["frame_us"] = frameSeconds / n * 1e6;
  state.counters["physics_us"] = timer->seconds / n * 1e6;
  state.counters["frame_over_physics"] = timer->seconds > 0 ? frameSeconds / timer->seconds : 0;
  state.counters["allocs_per_frame"] = allocs / n;
  state.counters["droplets_active"] = ActiveDroplets();
}
BENCHMARK(BM_SprayingFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_FlowRecomputeLargest(benchmark::State& state) {
  GameScene scene;
  int largest = 1;
  size_t mouths = 0;
  const ReferenceData* catalogue = Game::Instance->referenceData.Get();
  for (int level = 1; catalogue && level <= catalogue->LevelCount(); ++level) {
    Game::Instance->LoadMap(level);
    scene.world.Step(kFrame);
    if (Map* map = Game::Instance->currentPlayingMap.Get(); map && map->waterMouths.size() > mouths) {
      mouths = map->waterMouths.size();
      largest = level;
    }
  }
  Game::Instance->LoadMap(largest);
  scene.world.Step(kFrame);
  Map* map = Game::Instance->currentPlayingMap.Get();
  for (auto _ : state) map->SetStatusForAllMouth();
  state.counters["level"] = largest;
  state.counters["mouths"] = static_cast<double>(mouths);
}
BENCHMARK(BM_FlowRecomputeLargest)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sluice

BENCHMARK_MAIN();
