// The droplet pools of the real game scene against the catalogued levels: a stream from any free
// mouth of any level, sprayed alone, reaches the floor (or a figure on it) before its first droplet
// is recycled.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "characters/character.h"
#include "core/game.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "liquid/water_mouth.h"
#include "liquid/water_pool.h"

namespace sluice {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The floor lies this far below the lowest figure's origin (the figures stand on it).
constexpr float kFloorBelowFigures = 1.0f;

TEST(LevelStreams, EveryFreeMouthsStreamReachesTheFloorBeforeItsDropletsAreReused) {
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  store->MakeCurrent();
  AssetLibrary library;
  library.MakeCurrent();
  World world;
  ASSERT_NE(library.LoadScene("scenes/GamePlay", &world), nullptr);
  PhysicsWorld::Ensure(world);
  world.Step(kFrame);
  const ReferenceData* catalogue = Game::Instance->referenceData.Get();
  ASSERT_NE(catalogue, nullptr);
  WaterPool* pool = WaterPool::Instance();
  WaterPool::Queue& lavie = pool->poolDictionary["Lavie"];
  ASSERT_FALSE(lavie.droplets.empty());

  int streams = 0;
  for (int level = 1; level <= catalogue->LevelCount(); ++level) {
    Game::Instance->LoadMap(level);
    world.Step(kFrame);
    Map* map = Game::Instance->currentPlayingMap.Get();
    ASSERT_NE(map, nullptr) << "level " << level;
    map->isEndGame = true;  // figures may die; the level stays
    float floor = 0;
    if (Player* p = map->player.Get()) floor = p->Owner().Position().y;
    for (auto& e : map->enemys) floor = std::min(floor, e->Owner().Position().y);
    floor -= kFloorBelowFigures;

    for (auto& ref : map->waterMouths) {
      WaterMouth* mouth = ref.Get();
      if (!mouth || mouth->isConnect() || !mouth->sprayDirection) continue;
      // Only this mouth sprays: every other set says none.
      for (auto& other : map->waterMouths) other->sprayStatusS = {SprayStatus::none};
      pool->DisableAllLiquid();
      mouth->sprayStatusS = {SprayStatus::lavie};
      GiotNuoc* first = lavie.droplets[lavie.next].Get();
      bool reached = false;
      for (size_t frame = 0; frame + 1 < lavie.droplets.size() && !reached; ++frame) {
        world.Step(kFrame);
        reached = !first->Owner().IsActiveSelf() || first->Owner().Position().y < floor;
      }
      EXPECT_TRUE(reached) << "level " << level << ", " << mouth->Owner().Name() << ": the first droplet is at y "
                           << first->Owner().Position().y << ", the floor at " << floor;
      mouth->sprayStatusS = {SprayStatus::none};
      ++streams;
    }
  }
  EXPECT_GT(streams, 0);
}

}  // namespace
}  // namespace sluice
