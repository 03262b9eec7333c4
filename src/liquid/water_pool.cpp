#include "liquid/water_pool.h"

#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "liquid/giot_nuoc.h"

namespace sluice {

void WaterPool::Start() {
  poolDictionary.clear();
  for (const Pool& pool : pools) {
    std::deque<Ref<GiotNuoc>> queue;
    if (const Template* tmpl = pool.waterTemplate.Get()) {
      for (int i = 0; i < pool.size; ++i) {
        GameObject* drop = AssetLibrary::Current().Instantiate(*tmpl, &Owner());
        if (!drop) break;
        drop->SetActive(false);
        queue.emplace_back(drop->GetComponent<GiotNuoc>());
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
  std::deque<Ref<GiotNuoc>>& queue = it->second;
  // Droplets destroyed from outside drop out of the queue.
  while (!queue.empty() && !queue.front()) queue.pop_front();
  if (queue.empty()) return nullptr;
  Ref<GiotNuoc> drop = queue.front();
  queue.pop_front();
  GameObject& d = drop->Owner();
  d.SetActive(true);
  d.SetPosition(position);
  d.SetRotationZ(rotationZ);
  queue.push_back(drop);
  return drop.Get();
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
