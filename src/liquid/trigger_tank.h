#pragma once
// TriggerTank: two mouths that stay shut until liquid reaches one of them; then the other opens and
// emits the tank's own kind (a nested flow run of the level).
//
// The tank subscribes to its level's onCheckConpleted when it wakes, before any Start of the frame,
// so it also sees the level's first computation at level start (docs/decisions.md).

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
  // The bubbling's rotation (degrees) when mouth1, or mouth2, is the open side.
  static constexpr float kBubblesMouth1Open = 90.0f;
  static constexpr float kBubblesMouth2Open = -90.0f;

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
  // After each flow run: an impacted side opens the other one, adds its kind and runs the level's
  // flow again (mouth1's side first); then the bubbling turns toward the open side (mouth2's wins).
  void OnCheckConpleted();

  // Subscribe to / unsubscribe from the level's completion notification (nothing without a level).
  void Awake() override;
  void OnDestroy() override;

  static void Fields(FieldTable<TriggerTank>& t);

 private:
  Ref<Map> subscribed_;
};

}  // namespace sluice
