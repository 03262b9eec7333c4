/*
 * Keeps the newest instance of each controller in a static handle, destroying the older component
 * rather than its object. A weather draw first switches all effects off, so at most one of them
 * shows afterwards.
 */
#include "infra/weather_controller.h"

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/world.h"

namespace sluice {

Ref<WeatherController> WeatherController::instance;
Ref<MenuVisualEffectController> MenuVisualEffectController::Instance;

void WeatherController::Awake() {
  if (WeatherController* older = instance.Get(); older && older != this) GetWorld().Destroy(older);
  instance = this;
}

void WeatherController::StopWeather() {
  for (auto& w : weather)
    if (GameObject* o = w.Get()) o->SetActive(false);
}

void WeatherController::RandomWeather() {
  StopWeather();
  int n = Random::Range(0, 5);
  // The size is cast before the subtraction so that an empty list gives -1 and rejects every n;
  // unsigned arithmetic would wrap to a huge bound.
  if (n <= static_cast<int>(weather.size()) - 1)
    if (GameObject* o = weather[n].Get()) o->SetActive(true);
}

void MenuVisualEffectController::Awake() {
  if (MenuVisualEffectController* older = Instance.Get(); older && older != this) GetWorld().Destroy(older);
  Instance = this;
}

SLUICE_REGISTER_COMPONENT(WeatherController);
SLUICE_REGISTER_COMPONENT(MenuVisualEffectController);

}  // namespace sluice
