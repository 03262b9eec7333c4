/*
 * Opens one side of a two-mouth tank once liquid has reached the other. GenerateMouth gives both
 * mouths the tank's kind; the flow pass marks a trigger mouth it reaches as impacted, and
 * OnCheckConpleted answers by switching on the opposite mouth and running the level's flow again.
 * The subscription made in Awake drives this and lasts until OnDestroy.
 */
#include "liquid/trigger_tank.h"

#include "core/map.h"
#include "engine/game_object.h"
#include "liquid/liquid_tank.h"
#include "liquid/water_mouth.h"

namespace sluice {

Map* TriggerTank::parentMap() const { return Owner().GetComponentInParent<Map>(true); }

void TriggerTank::RotateMouth() {
  if (GameObject* c = center1.Get()) c->SetLocalEulerAngles({0, 0, static_cast<float>(-angleMouth1)});
  if (GameObject* c = center2.Get()) c->SetLocalEulerAngles({0, 0, static_cast<float>(-angleMouth2)});
}

void TriggerTank::RenderType(const std::string& name) {
  // Matches by object name, so renaming a look object in the level keeps it hidden.
  for (const Ref<GameObject>* look : {&r_Lavie, &r_Acid, &r_Smoke, &r_Poison, &r_Purple})
    if (GameObject* o = look->Get()) o->SetActive(o->Name() == name);
}

void TriggerTank::GenerateMouth() {
  RenderType(DisplayName(type));
  if (GameObject* fx = Fx_BotKhi.Get())
    fx->SetActive(type == SprayStatus::lavie || type == SprayStatus::acid || type == SprayStatus::pruple ||
                  type == SprayStatus::poison);
  for (WaterMouth* m : {mouth1.Get(), mouth2.Get()}) {
    if (!m) continue;
    m->startStatus = type;
    m->isStartMouth = true;
  }
}

void TriggerTank::OnCheckConpleted() {
  WaterMouth* m1 = mouth1.Get();
  WaterMouth* m2 = mouth2.Get();
  if (!m1 || !m2) return;
  if (m1->isImpacted && !m2->isTriggerOn) {
    // Set before the two calls below: StartMouthToSprayStatus adds nothing while a trigger mouth
    // is off, and a notification from the nested run would otherwise enter this branch again.
    m2->isTriggerOn = true;
    m2->StartMouthToSprayStatus();
    if (Map* map = parentMap()) map->CheckListVer2();
  }
  // Reads the flags afresh after the nested run above, so an impact on mouth2 made by that run is
  // seen here.
  if (m2->isImpacted && !m1->isTriggerOn) {
    m1->isTriggerOn = true;
    m1->StartMouthToSprayStatus();
    if (Map* map = parentMap()) map->CheckListVer2();
  }
  if (GameObject* fx = Fx_BotKhi.Get()) {
    // Stays 0 with both sides shut; with both open, the second test replaces 90 with -90.
    float angle = 0;
    if (m1->isTriggerOn) angle = kBubblesMouth1Open;
    if (m2->isTriggerOn) angle = kBubblesMouth2Open;
    fx->SetLocalEulerAngles({0, 0, angle});
  }
}

void TriggerTank::Awake() {
  if (Map* map = parentMap()) {
    map->onCheckConpleted.Subscribe(this, &TriggerTank::OnCheckConpleted);
    // Remembers the level actually subscribed to, so OnDestroy need not search the parents again.
    subscribed_ = map;
  }
}

void TriggerTank::OnDestroy() {
  if (Map* map = subscribed_.Get()) map->onCheckConpleted.Unsubscribe(this, &TriggerTank::OnCheckConpleted);
}

void TriggerTank::Fields(FieldTable<TriggerTank>& t) {
  t.Field("type", &TriggerTank::type).Field("angleMouth1", &TriggerTank::angleMouth1)
      .Field("angleMouth2", &TriggerTank::angleMouth2).Field("center1", &TriggerTank::center1)
      .Field("center2", &TriggerTank::center2).Field("r_Lavie", &TriggerTank::r_Lavie)
      .Field("r_Smoke", &TriggerTank::r_Smoke).Field("r_Acid", &TriggerTank::r_Acid)
      .Field("r_Poison", &TriggerTank::r_Poison).Field("r_Purple", &TriggerTank::r_Purple)
      .Field("mouth1", &TriggerTank::mouth1).Field("mouth2", &TriggerTank::mouth2)
      .Field("Fx_BotKhi", &TriggerTank::Fx_BotKhi);
}

SLUICE_REGISTER_COMPONENT(TriggerTank);

}  // namespace sluice
