// WaterMouth's spraying: once per frame, from the level, an open mouth releases the liquid it ranks.

#include "core/map.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/particle_effect.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "liquid/liquid_property.h"
#include "liquid/water_mouth.h"
#include "liquid/water_pool.h"

namespace sluice {

// Smoke keeps playing once started, so a plugged or empty mouth has to stop it here, while
// droplets end simply by not being spawned. A hint map returns first and changes nothing.
void WaterMouth::Spray() {
  Map* map = parentMap();
  if (map && map->isHint) return;
  if (isConnect()) {
    StopSpraySmoke();
    return;
  }
  switch (GetSprayStatus()) {
    case SprayStatus::none: StopSpraySmoke(); break;
    case SprayStatus::lavie: SprayWater("Lavie", kSprayError); break;
    case SprayStatus::acid: SprayWater("Acid", kSprayError); break;
    case SprayStatus::smoke: SpraySmoke(); break;
    case SprayStatus::pruple: SprayWater("Purple", kSprayError); break;
    case SprayStatus::poison: SprayWater("Poison", kSprayError); break;
  }
}

// Releases at most one droplet per call. Smoke is stopped first, even when the pool or the spray
// origin turns out to be missing.
void WaterMouth::SprayWater(const std::string& tag, float error) {
  StopSpraySmoke();
  GameObject* origin = sprayDirection.Get();
  WaterPool* pool = WaterPool::Instance();
  if (!origin || !pool) return;
  GiotNuoc* drop = pool->SpawnFromPool(tag, origin->Position(), 0.0f);
  if (!drop) return;
  GameObject& d = drop->Owner();
  // The shift runs across the launch direction and gives the jet its width: an error of 0.1
  // spreads droplets up to 0.1 to either side.
  d.SetPosition(d.Position() + origin->Up() * Random::Range(-error, error));
  float force = drop->defaultProperty ? drop->defaultProperty->forceMultiplier : 1.0f;
  drop->Launch(origin->Right() * (Time::DeltaTime() * kSprayAcceleration * force));
  drop->BackToDefault();
}

// With an effect, its own playing state decides, so one that has run out is started again.
void WaterMouth::SpraySmoke() {
  ParticleEffect* smoke = smokeParticle.Get();
  // A mouth without an effect counts its flag as the effect, so it does not log every frame.
  if (smoke ? smoke->IsPlaying() : isSprayingSmoke) return;
  isSprayingSmoke = true;
  Log::Info(Owner().Name() + " SpraySmoke");
  if (smoke) smoke->Play();
}

void WaterMouth::StopSpraySmoke() {
  // The flag makes this cheap to call every frame: only the first call after smoke logs and stops
  // the effect.
  if (!isSprayingSmoke) return;
  isSprayingSmoke = false;
  Log::Info("StopSpraySmoke");
  if (ParticleEffect* smoke = smokeParticle.Get()) smoke->Stop();
}

}  // namespace sluice
