/*
 * Prebuilds inactive droplets per liquid tag and hands them out in turn. Start must have filled
 * poolDictionary before SpawnFromPool can find a tag; after that a spawn only moves a ring index
 * and repositions an existing object. A droplet still in use is taken again once the front comes
 * back round to it.
 */
#include "liquid/water_pool.h"

#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "liquid/giot_nuoc.h"

namespace sluice {

void WaterPool::Start() {
  poolDictionary.clear();
  for (const Pool& pool : pools) {
    Queue queue;
    // An entry without a template still registers its tag with an empty queue, so spawning from it
    // returns null without the warning.
    if (const Template* tmpl = pool.waterTemplate.Get()) {
      queue.droplets.reserve(static_cast<size_t>(pool.size));
      for (int i = 0; i < pool.size; ++i) {
        GameObject* drop = AssetLibrary::Current().Instantiate(*tmpl, &Owner());
        if (!drop) break;
        drop->SetActive(false);
        queue.droplets.emplace_back(drop->GetComponent<GiotNuoc>());
      }
    }
    poolDictionary[pool.tag] = std::move(queue);
  }
}

GiotNuoc* WaterPool::SpawnFromPool(const std::string& tag, Vec3 position, float rotationZ) {
  auto it = poolDictionary.find(tag);
  if (it == poolDictionary.end()) {
    Log::Warning("Pool with tag " + tag + " doesn't excist.");
    return nullptr;
  }
  Queue& queue = it->second;
  const size_t n = queue.droplets.size();
  for (size_t tried = 0; tried < n; ++tried) {
    GiotNuoc* drop = queue.droplets[queue.next].Get();
    // The front moves before the null test, so a destroyed slot cannot block the ring. With 3
    // slots it goes 0, 1, 2, 0; with none the loop never runs and the modulo by zero is not
    // reached.
    queue.next = (queue.next + 1) % n;
    if (!drop) continue;
    GameObject& d = drop->Owner();
    d.SetActive(true);
    d.SetPosition(position);
    d.SetRotationZ(rotationZ);
    ++queue.spawned;
    return drop;
  }
  return nullptr;
}

void WaterPool::DisableAllLiquid() {
  for (GiotNuoc* drop : Owner().GetComponentsInChildren<GiotNuoc>(true))
    if (drop->Owner().IsActiveSelf()) drop->Owner().SetActive(false);
}

void WaterPool::Fields(FieldTable<WaterPool>& t) {
  Knamespace::Singleton<WaterPool>::Fields(t);
  t.Field("pools", &WaterPool::pools);
}

SLUICE_REGISTER_COMPONENT(WaterPool);

}  // namespace sluice
