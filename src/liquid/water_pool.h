#pragma once
// WaterPool: the droplet pools, one per liquid tag ("Lavie", "Acid", "Purple", "Poison"). Every
// droplet is made once, before the pool's first frame, as an inactive child of the pool's object;
// spawning reuses them first in first out. Each tag's droplets sit in a fixed ring, so spawning
// allocates nothing. Reached through Singleton<WaterPool>::Instance and kept across scene loads.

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
  // Droplets made up front for one tag, at most.
  static constexpr int kMaxPoolSize = 100000;

  struct Pool {
    std::string tag;
    TemplateRef waterTemplate;  // the droplet template (carries a GiotNuoc)
    int size = 0;
    static void Fields(FieldTable<Pool>& t) {
      t.Field("tag", &Pool::tag).Field("waterTemplate", &Pool::waterTemplate)
          .Field("size", &Pool::size).Range(0, kMaxPoolSize);
    }
  };
  // One tag's droplets in spawn order: `next` is the front of the queue; a spawn takes it and the
  // front moves on, so the droplet just spawned is at the back. The ring never changes size.
  struct Queue {
    std::vector<Ref<GiotNuoc>> droplets;
    size_t next = 0;
    long long spawned = 0;  // droplets handed out by SpawnFromPool since the queue was built
  };

  std::vector<Pool> pools;
  std::map<std::string, Queue, std::less<>> poolDictionary;

  // Builds the queues: for each entry of `pools` in order, `size` inactive copies of its template
  // (a later entry with the same tag replaces the earlier one's queue).
  void Start() override;
  // The droplet at the front of the tag's queue, activated at `position` with rotation `rotationZ`
  // (degrees) and moved to the back; none, with the warning "Pool with tag TAG doesn't excist.",
  // for an unknown tag. Droplets destroyed from outside are passed over; none when all are gone.
  GiotNuoc* SpawnFromPool(const std::string& tag, Vec3 position, float rotationZ);
  // Deactivates every active droplet under the pool's object. The queues are not changed.
  void DisableAllLiquid();

  static void Fields(FieldTable<WaterPool>& t);
};

}  // namespace sluice
