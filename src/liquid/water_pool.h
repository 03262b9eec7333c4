#pragma once
// WaterPool: the droplet pools, one queue per liquid tag ("Lavie", "Acid", "Purple", "Poison").
// Every droplet is made once, before the pool's first frame, as an inactive child of the pool's
// object; spawning reuses them first in first out. Reached through Singleton<WaterPool>::Instance and
// kept across scene loads.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "infra/singleton.h"

namespace sluice {

class GiotNuoc;

class WaterPool : public Knamespace::Singleton<WaterPool> {
  SLUICE_COMPONENT(WaterPool)
 public:
  struct Pool {
    std::string tag;
    TemplateRef waterTemplate;  // the droplet template (carries a GiotNuoc)
    int size = 0;
    static void Fields(FieldTable<Pool>& t) {
      constexpr int kMaxPoolSize = 100000;  // droplets made up front
      t.Field("tag", &Pool::tag).Field("waterTemplate", &Pool::waterTemplate)
          .Field("size", &Pool::size).Range(0, kMaxPoolSize);
    }
  };
  std::vector<Pool> pools;
  std::map<std::string, std::deque<Ref<GiotNuoc>>> poolDictionary;

  // Builds the queues.
  void Start() override;
  // The droplet at the front of the tag's queue, activated at `position` with rotation `rotationZ`
  // (degrees) and moved to the back; none (with a warning) for an unknown tag.
  GiotNuoc* SpawnFromPool(const std::string& tag, Vec3 position, float rotationZ);
  // Deactivates every active droplet under the pool's object. The queues are not changed.
  void DisableAllLiquid();

  static void Fields(FieldTable<WaterPool>& t);
};

}  // namespace sluice
