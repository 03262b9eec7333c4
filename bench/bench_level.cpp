// The level spine on the game scene: loading a level (LoadMap and the level's start step), one flow
// recomputation (a player's connection), and the per-frame spraying of every mouth once the droplet
// pools are warm, with the heap allocations per call made by the spraying (goal: none) and per frame
// by the whole frame around it (physics with the droplets in flight included).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/game.h"
#include "core/map.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"
#include "alloc_counter.h"
#include "game_scene.h"

namespace sluice {
namespace {

using bench::kFrame;

using bench::GameScene;

void BM_LoadLevel(benchmark::State& state) {
  GameScene scene;
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Game::Instance->LoadMap(level);
    scene.world.Step(kFrame);  // the start step; the old level goes at the end of the frame
  }
}
BENCHMARK(BM_LoadLevel)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_FlowRecompute(benchmark::State& state) {
  GameScene scene;
  Game::Instance->LoadMap(3);
  scene.world.Step(kFrame);
  Map* map = Game::Instance->currentPlayingMap.Get();
  for (auto _ : state) map->OnStatusChange();
}
BENCHMARK(BM_FlowRecompute)->Unit(benchmark::kMicrosecond);

void BM_SprayAllMouth(benchmark::State& state) {
  GameScene scene;
  Game::Instance->LoadMap(2);
  for (int i = 0; i < 120; ++i) scene.world.Step(kFrame);  // pools cycled, every droplet in flight once
  Map* map = Game::Instance->currentPlayingMap.Get();
  long long before = bench::AllocationCount();
  long long calls = 0;
  long long inSpray = 0;
  for (auto _ : state) {
    long long b = bench::AllocationCount();
    map->SprayAllMouth();
    inSpray += bench::AllocationCount() - b;
    ++calls;
    state.PauseTiming();
    scene.world.Step(kFrame);  // the physics steps take the droplets' launches
    state.ResumeTiming();
  }
  state.counters["spray_allocs"] = static_cast<double>(inSpray) / static_cast<double>(calls);
  state.counters["frame_allocs"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_SprayAllMouth)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sluice

BENCHMARK_MAIN();
