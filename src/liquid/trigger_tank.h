#pragma once
// TriggerTank: two mouths that stay shut until liquid reaches one of them; then the other opens and
// emits the tank's own kind (a nested flow run of the level).

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "liquid/spray_status.h"

namespace sluice {

class Map;
class WaterMouth;

class TriggerTank : public Component {
  SLUICE_COMPONENT(TriggerTank)
 public:
  SprayStatus type = SprayStatus::none;
  int angleMouth1 = 0, angleMouth2 = 0;  // degrees
  Ref<GameObject> center1, center2;      // the holders of the two mouths
  Ref<GameObject> r_Lavie, r_Smoke, r_Acid, r_Poison, r_Purple;
  Ref<WaterMouth> mouth1, mouth2;
  Ref<GameObject> Fx_BotKhi;  // the bubbling effect

  Map* parentMap() const;

  // Turns the holders to (0, 0, -angleMouth1) and (0, 0, -angleMouth2).
  void RotateMouth();
  // Shows the look, bubbles for every liquid but smoke and none, and makes both mouths start mouths
  // of the tank's kind.
  void GenerateMouth();
  void RenderType(const std::string& name);
  // After each flow run: an impacted side opens the other one (and re-runs the flow).
  void OnCheckConpleted();

  // Subscribe to / unsubscribe from the level's completion notification.
  void Start() override;
  void OnDestroy() override;

  static void Fields(FieldTable<TriggerTank>& t);

 private:
  Ref<Map> subscribed_;
};

}  // namespace sluice
