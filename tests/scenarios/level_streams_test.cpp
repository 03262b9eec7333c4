// The droplet pools of the real game scene against the catalogued levels: a stream from any free
// mouth of a level, sprayed alone, lands before its first droplet is recycled: it reaches the floor,
// enters a figure (which recycles it), or comes to rest on a glass tank (its lid, its walls, or its
// floor inside). One case per catalogued level, listed from the catalogue, so `ctest -j` spreads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/character_tank.h"
#include "core/game.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_mouth.h"
#include "liquid/water_pool.h"
#include "support/catalogue.h"

namespace sluice {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The floor lies this far below the lowest figure's origin (the figures stand on it).
constexpr float kFloorBelowFigures = 1.0f;

// A droplet whose fall is slower than this (world units per second) for kRestFrames frames in a row
// is held up by something: in free flight gravity (9.81) changes its vertical speed by more than 3 in
// that time. It may still be pushed along what holds it by the droplets arriving after it.
constexpr float kRestFallSpeed = 0.5f;
constexpr int kRestFrames = 20;
// The shared generator's seed for each case, so that a case repeats.
constexpr uint64_t kSeed = 7;

// The catalogued levels, 1 to the catalogue's count (or the single case 0 when it cannot be read,
// so that the failure shows).
std::vector<int> CatalogueLevels() {
  std::vector<int> levels;
  for (int level = 1; level <= testing_support::CatalogueLevelCount(); ++level) levels.push_back(level);
  return levels.empty() ? std::vector<int>{0} : levels;
}

std::string CaseName(const testing::TestParamInfo<int>& info) { return "Level" + testing_support::Padded(info.param); }

// How high droplets resting on a glass lid may pile up on it (world units; a droplet is 0.3 across).
constexpr float kPileHeight = 1.0f;

// Where a droplet lies on a glass tank: from the left of its glass to the right, and from the bottom
// of its glass to kPileHeight above its top (inside on its floor, on the lid, or on the droplets
// already there).
struct GlassSpan {
  float left, right, bottom, top;
  bool Holds(Vec3 p, float radius) const {
    return p.x >= left - radius && p.x <= right + radius && p.y >= bottom && p.y <= top + kPileHeight;
  }
};

// The spans of the map's glass tanks, from the boxes of their glass: the walls and lid (tagged as
// glass) and the pieces on the same layers (the floor).
std::vector<GlassSpan> GlassSpans(Map& map) {
  std::vector<GlassSpan> spans;
  for (CharacterTank* tank : map.Owner().GetComponentsInChildren<CharacterTank>()) {
    std::vector<GameObject*> all{&tank->Owner()};
    std::set<int> layers;
    for (size_t next = 0; next < all.size(); ++next) {
      GameObject* o = all[next];
      if (o->CompareTag(MoveAbleMouth::kGlassTag)) layers.insert(o->Layer());
      for (size_t i = 0; i < o->ChildCount(); ++i) all.push_back(o->Child(i));
    }
    GlassSpan span{1e9f, -1e9f, 1e9f, -1e9f};
    for (GameObject* o : all) {
      BoxCollider* box = o->GetComponent<BoxCollider>();
      if (!box || !layers.count(o->Layer())) continue;
      const Vec3 c = o->Position(), scale = o->LossyScale();
      const float hx = std::abs(box->Size().x * scale.x) / 2, hy = std::abs(box->Size().y * scale.y) / 2;
      span = {std::min(span.left, c.x - hx), std::max(span.right, c.x + hx), std::min(span.bottom, c.y - hy),
              std::max(span.top, c.y + hy)};
    }
    if (span.left <= span.right) spans.push_back(span);
  }
  return spans;
}

class LevelStreams : public testing::TestWithParam<int> {};

TEST_P(LevelStreams, EveryFreeMouthsStreamLandsBeforeItsDropletsAreReused) {
  const int level = GetParam();
  Random::Seed(kSeed);  // the sprays scatter their droplets at random
  ASSERT_NE(level, 0) << "no level catalogue in " << testing_support::RepositoryAssets();
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  store->MakeCurrent();
  AssetLibrary library;
  library.MakeCurrent();
  World world;
  ASSERT_NE(library.LoadScene("scenes/GamePlay", &world), nullptr);
  PhysicsWorld::Ensure(world);
  world.Step(kFrame);
  WaterPool* pool = WaterPool::Instance();
  WaterPool::Queue& lavie = pool->poolDictionary["Lavie"];
  ASSERT_FALSE(lavie.droplets.empty());

  Game::Instance->LoadMap(level);
  world.Step(kFrame);
  Map* map = Game::Instance->currentPlayingMap.Get();
  ASSERT_NE(map, nullptr);
  map->isEndGame = true;  // figures may die; the level stays
  float floor = 0;
  if (Player* p = map->player.Get()) floor = p->Owner().Position().y;
  for (auto& e : map->enemys) floor = std::min(floor, e->Owner().Position().y);
  floor -= kFloorBelowFigures;
  const std::vector<GlassSpan> glass = GlassSpans(*map);

  int streams = 0;
  for (auto& ref : map->waterMouths) {
    WaterMouth* mouth = ref.Get();
    if (!mouth || mouth->isConnect() || !mouth->sprayDirection) continue;
    // Only this mouth sprays: every other set says none.
    for (auto& other : map->waterMouths) other->sprayStatusS = {SprayStatus::none};
    pool->DisableAllLiquid();
    mouth->sprayStatusS = {SprayStatus::lavie};
    GiotNuoc* first = lavie.droplets[lavie.next].Get();
    bool reached = false;
    int slowFrames = 0;
    for (size_t frame = 0; frame + 1 < lavie.droplets.size() && !reached; ++frame) {
      world.Step(kFrame);
      reached = !first->Owner().IsActiveSelf() || first->Owner().Position().y < floor;
      if (reached || glass.empty()) continue;
      // At rest on a glass tank: held up over or inside one.
      Rigidbody* body = first->rigid.Get();
      CircleCollider* shape = first->Owner().GetComponent<CircleCollider>();
      const float radius = shape ? first->Owner().LossyScale().x * shape->Radius() : 0;
      const Vec3 at = first->Owner().Position();
      const bool onGlass = std::any_of(glass.begin(), glass.end(), [&](const GlassSpan& g) { return g.Holds(at, radius); });
      slowFrames = body && onGlass && std::abs(body->Velocity().y) < kRestFallSpeed ? slowFrames + 1 : 0;
      reached = slowFrames >= kRestFrames;
    }
    EXPECT_TRUE(reached) << mouth->Owner().Name() << ": the first droplet is at y " << first->Owner().Position().y
                         << ", the floor at " << floor;
    mouth->sprayStatusS = {SprayStatus::none};
    ++streams;
  }
  if (level == 1) {
    EXPECT_GT(streams, 0) << "level 1's pipe head hangs free";
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, LevelStreams, testing::ValuesIn(CatalogueLevels()), CaseName);

}  // namespace
}  // namespace sluice
