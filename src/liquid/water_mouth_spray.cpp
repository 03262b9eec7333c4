// WaterMouth's spraying: once per frame, from the level, an open mouth releases the liquid it ranks.

#include "core/map.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "liquid/liquid_property.h"
#include "liquid/water_mouth.h"
#include "liquid/water_pool.h"

namespace sluice {

void WaterMouth::Spray() {
  Map* map = parentMap();
  if (map && map->isHint) return;
  if (isConnect()) {
    StopSpraySmoke();
    return;
  }
  switch (GetSprayStatus()) {
    case SprayStatus::none: StopSpraySmoke(); break;
    case SprayStatus::lavie: SprayWater("Lavie", 0.3f); break;
    case SprayStatus::acid: SprayWater("Acid", 0.3f); break;
    case SprayStatus::smoke: SpraySmoke(); break;
    case SprayStatus::pruple: SprayWater("Purple", 0.3f); break;
    case SprayStatus::poison: SprayWater("Poison", 0.3f); break;
  }
}

void WaterMouth::SprayWater(const std::string& tag, float error) {
  StopSpraySmoke();
  GameObject* origin = sprayDirection.Get();
  WaterPool* pool = WaterPool::Instance();
  if (!origin || !pool) return;
  GiotNuoc* drop = pool->SpawnFromPool(tag, origin->Position(), 0.0f);
  if (!drop) return;
  GameObject& d = drop->Owner();
  d.SetPosition(d.Position() + origin->Up() * Random::Range(-error, error));
  float force = drop->defaultProperty ? drop->defaultProperty->forceMultiplier : 1.0f;
  drop->Launch(origin->Right() * (Time::DeltaTime() * 1000.0f * force));
  drop->BackToDefault();
}

void WaterMouth::SpraySmoke() {
  if (isSprayingSmoke) return;
  isSprayingSmoke = true;
  Log::Info(Owner().Name() + " SpraySmoke");
}

void WaterMouth::StopSpraySmoke() {
  if (!isSprayingSmoke) return;
  isSprayingSmoke = false;
  Log::Info("StopSpraySmoke");
}

}  // namespace sluice
