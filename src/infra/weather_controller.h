#pragma once
// Ambient decoration: WeatherController switches on one randomly chosen weather effect out of an
// authored set; MenuVisualEffectController is the hook for a main-menu effect. Both register their
// newest instance (an older registered one is destroyed); their operations serve authored events.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "liquid/water_mouth.h"

namespace sluice {

class WeatherController : public Component {
  SLUICE_COMPONENT(WeatherController)
 public:
  static Ref<WeatherController> instance;
  // Each effect is an object that is active while its effect shows.
  std::vector<Ref<GameObject>> weather;

  static void Fields(FieldTable<WeatherController>& t) { t.Field("weather", &WeatherController::weather); }

  void Awake() override;
  // Stops every effect, draws n from 0..4 and shows effect n if there is one (so with fewer than five
  // authored effects some draws show none).
  void RandomWeather();
  void StopWeather();
};

class MenuVisualEffectController : public Component {
  SLUICE_COMPONENT(MenuVisualEffectController)
 public:
  static Ref<MenuVisualEffectController> Instance;
  Ref<GameObject> topWall;
  // The mouth an effect would spray from; authored, used by no operation yet.
  Ref<WaterMouth> spawnMouth;

  static void Fields(FieldTable<MenuVisualEffectController>& t) {
    t.Field("topWall", &MenuVisualEffectController::topWall).Field("spawnMouth", &MenuVisualEffectController::spawnMouth);
  }

  void Awake() override;
  void PlayMenuVisualEffect() {}
  void StopMenuVisualEffect() {}
};

}  // namespace sluice
