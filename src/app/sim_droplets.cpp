// `sluice sim --level N` / `--template FILE`: the droplets of the run: the report's "droplets" with
// how many each pool handed out ("sprayed", by pool tag), how many are in play at the end ("alive")
// and how many left the level's bounds ("leftBounds": the main camera's view grown by
// kBoundsMargin on every side; a level loses none). docs/sim.md has the format.

#include <cmath>
#include <unordered_map>

#include "app/level_start.h"
#include "app/sim_report.h"
#include "core/game.h"
#include "core/map.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "liquid/water_pool.h"

namespace sluice {
namespace {

// World units beyond the camera's view in which a droplet still counts as inside the level.
constexpr float kBoundsMargin = 2.0f;

// Looks at every droplet in play at each late step and counts those that cross out of the bounds
// (once per crossing: a droplet out of bounds counts again only after it was back in or out of play),
// while a level is live: the bounds are the level's, and droplets still in flight when it is gone
// fall with nothing to take them out.
class SimDropletsProbe : public Component {
  SLUICE_COMPONENT(SimDropletsProbe)
 public:
  int leftBounds = 0;
  Ref<WaterPool> pool;  // kept, since the singleton is not handed out once the world quits

  void LateUpdate() override {
    if (!pool) pool = WaterPool::Instance();
    const Game* game = Game::Instance.Get();
    const Map* map = game ? game->currentPlayingMap.Get() : nullptr;
    const Camera* camera = Camera::Main();
    if (!pool || !camera || !map || map->IsDestroyRequested()) return;
    const Vec3 centre = camera->Owner().Position();
    const float halfWidth = camera->HalfWidth() + kBoundsMargin;
    const float halfHeight = camera->orthographicSize + kBoundsMargin;
    for (auto& [tag, queue] : pool->poolDictionary)
      for (auto& ref : queue.droplets) {
        const GiotNuoc* drop = ref.Get();
        if (!drop) continue;
        bool& out = outside_[drop];
        if (!drop->Owner().IsActiveInHierarchy()) {
          out = false;
          continue;
        }
        const Vec3 p = drop->Owner().Position();
        const bool nowOut = std::abs(p.x - centre.x) > halfWidth || std::abs(p.y - centre.y) > halfHeight;
        if (nowOut && !out) ++leftBounds;
        out = nowOut;
      }
  }

 private:
  std::unordered_map<const GiotNuoc*, bool> outside_;
};

Ref<SimDropletsProbe> g_droplets;

bool WantsLevel(const SimOptions& o) { return LevelChoice{o.level, o.levelTemplate}.Wanted(); }

SimStartStep start{[](SimRun& run) {
  if (WantsLevel(run.options))
    g_droplets = run.world.CreateObject("(Sim)DropletsProbe")->AddComponent<SimDropletsProbe>();
  return true;
}};

SimReportSection section{"droplets", [](const SimRun& run, JsonValue& report) {
  if (!WantsLevel(run.options)) return;
  JsonValue droplets = JsonValue::Object();
  JsonValue sprayed = JsonValue::Object();
  int alive = 0;
  const SimDropletsProbe* probe = g_droplets.Get();
  if (WaterPool* pool = probe ? probe->pool.Get() : nullptr)
    for (auto& [tag, queue] : pool->poolDictionary) {
      sprayed[tag] = queue.spawned;
      for (auto& ref : queue.droplets)
        if (const GiotNuoc* drop = ref.Get(); drop && drop->Owner().IsActiveInHierarchy()) ++alive;
    }
  droplets["sprayed"] = std::move(sprayed);
  droplets["alive"] = alive;
  droplets["leftBounds"] = probe ? probe->leftBounds : 0;
  report["droplets"] = std::move(droplets);
}};

}  // namespace
}  // namespace sluice
