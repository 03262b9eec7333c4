#pragma once
// The game scene as the benchmarks start it: console quiet, a store in memory, the scene
// "scenes/GamePlay" loaded, physics on and the first frame (the controllers' start steps) run. A
// benchmark then loads the level it measures with Game::LoadMap.

#include <memory>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"

namespace sluice::bench {

inline constexpr float kFrame = 1.0f / 60.0f;

struct GameScene {
  GameScene() {
    Log::SetConsoleEnabled(false);
    store->MakeCurrent();
    library.MakeCurrent();
    library.LoadScene("scenes/GamePlay", &world);
    PhysicsWorld::Ensure(world);
    world.Step(kFrame);
  }
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  AssetLibrary library;
  World world;
};

}  // namespace sluice::bench
