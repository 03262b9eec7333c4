// Dragging an elastic pipe's end on a level of the game scene (every catalogued level for the drag
// frame, level 1 for the rest; level 2 is the busiest: ten mouths, three fixed pipes, two tanks and
// two enemies, all in view): the cost of one frame while the finger moves, and the heap allocations per frame made by the drag itself (the input step's hold,
// the pipe effect and the pipe's late step: spring-back, limits and the tube rebuild; goal: none)
// beside those of the whole frame, and the frame's allocations without a hold and with the pointer
// held but the input step off (what the rest of the engine spends on a held pointer). Also the tube
// redraw on its own.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/game.h"
#include "core/map.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/move_able_mouth.h"
#include "pipes/gameplay_controller.h"
#include "pipes/moveable_pipe.h"
#include "alloc_counter.h"
#include "game_scene.h"

namespace sluice {
namespace {

using bench::kFrame;

// The game scene with `level` loaded and, when `hold`, its elastic pipe's head held by the finger
// (a head plugged in is unplugged by the press, as a player's would be).
struct DragScene : bench::GameScene {
  explicit DragScene(bool hold = true, int level = 1) {
    Game::Instance->LoadMap(level);
    world.Step(kFrame);
    map = Game::Instance->currentPlayingMap.Get();
    // The sweeping stream may reach a figure: figures ignore hits, so the level is never decided and
    // never destroyed under the benchmark.
    map->isEndGame = true;
    pipe = map->moveablePipes[0].Get();
    controller = GameplayController::Instance();
    camera = controller->mainCamera.Get();
    input = &Input::Ensure(world);
    anchor = pipe->duoiOng->Owner().Position();
    if (hold) input->Press(ToScreen(pipe->dauOng->Owner().Position()));
    world.Step(kFrame);
  }
  Vec2 ToScreen(Vec3 p) const { return camera->WorldToScreenPoint(p).xy(); }
  // The finger's spot in frame i: sweeping an arc below the anchor, inside the pipe's limits.
  Vec2 Finger(long long i) const {
    float a = static_cast<float>(i % 240) / 240.0f * 2 * 3.1415927f;
    return ToScreen(anchor + Vec3{std::sin(a) * 1.5f, -2.0f + 0.3f * std::cos(a), 0});
  }
  Map* map = nullptr;
  MoveablePipe* pipe = nullptr;
  GameplayController* controller = nullptr;
  Camera* camera = nullptr;
  Input* input = nullptr;
  Vec3 anchor;
};

void BM_DragFrame(benchmark::State& state) {
  DragScene scene(true, static_cast<int>(state.range(0)));
  for (long long i = 0; i < 240; ++i) {  // warm: every buffer at its steady size
    scene.input->Move(scene.Finger(i));
    scene.world.Step(kFrame);
  }
  long long frames = 0, frameAllocs = 0, dragAllocs = 0;
  for (auto _ : state) {
    scene.input->Move(scene.Finger(frames));
    long long before = bench::AllocationCount();
    scene.world.Step(kFrame);
    frameAllocs += bench::AllocationCount() - before;
    // The drag's own share, replayed on the state the frame left: the hold, the pipe's effect and
    // its late step.
    state.PauseTiming();
    before = bench::AllocationCount();
    scene.controller->Update();
    scene.pipe->Update();
    scene.pipe->LateUpdate();
    dragAllocs += bench::AllocationCount() - before;
    state.ResumeTiming();
    ++frames;
  }
  if (!scene.controller->Flag) state.SkipWithError("the pipe end was not held");
  state.counters["frame_allocs"] = static_cast<double>(frameAllocs) / static_cast<double>(frames);
  state.counters["drag_allocs"] = static_cast<double>(dragAllocs) / static_cast<double>(frames);
}
BENCHMARK(BM_DragFrame)->ArgName("level")->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

// The same frames with the finger moving but nothing held: what the frame allocates without a drag.
void BM_FrameWithoutHold(benchmark::State& state) {
  DragScene scene(false);
  for (long long i = 0; i < 240; ++i) {
    scene.input->Move(scene.Finger(i));
    scene.world.Step(kFrame);
  }
  long long frames = 0, frameAllocs = 0;
  for (auto _ : state) {
    scene.input->Move(scene.Finger(frames));
    long long before = bench::AllocationCount();
    scene.world.Step(kFrame);
    frameAllocs += bench::AllocationCount() - before;
    ++frames;
  }
  state.counters["frame_allocs"] = static_cast<double>(frameAllocs) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWithoutHold)->Unit(benchmark::kMicrosecond);

// The pointer held with the input step switched off: what the rest of the frame allocates for a
// held pointer (the engine's UI pass reads it too), without any of the drag's own work.
void BM_HeldPointerWithoutControl(benchmark::State& state) {
  DragScene scene;
  scene.controller->canControl = false;
  for (int i = 0; i < 240; ++i) scene.world.Step(kFrame);
  long long frames = 0, frameAllocs = 0;
  for (auto _ : state) {
    long long before = bench::AllocationCount();
    scene.world.Step(kFrame);
    frameAllocs += bench::AllocationCount() - before;
    ++frames;
  }
  state.counters["frame_allocs"] = static_cast<double>(frameAllocs) / static_cast<double>(frames);
}
BENCHMARK(BM_HeldPointerWithoutControl)->Unit(benchmark::kMicrosecond);

void BM_PipeRedraw(benchmark::State& state) {
  DragScene scene;
  scene.pipe->DrawPipeVer2();
  long long calls = 0, allocs = 0;
  for (auto _ : state) {
    long long before = bench::AllocationCount();
    scene.pipe->DrawPipeVer2();
    allocs += bench::AllocationCount() - before;
    ++calls;
  }
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(calls);
}
BENCHMARK(BM_PipeRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sluice

BENCHMARK_MAIN();
