/*
 * Makes a tank's fake droplets flicker by showing them all and hiding a random few at intervals.
 * Awake takes them out of the physics, Update runs the timer, and HideGiotNuocWhenHint sets the
 * flag that Update tests first, so hidden droplets are not shown again.
 */
#include "liquid/tank_fake_controller.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/world.h"

namespace sluice {

void TankFakeController::Awake() {
  // A fake droplet with a live body piles up on the others and climbs out of the tank.
  for (const Ref<GameObject>& ref : giotNuocFake) {
    GameObject* fake = ref.Get();
    if (!fake) continue;
    for (Rigidbody* body : fake->GetComponents<Rigidbody>()) body->SetEnabled(false);
    for (Collider* collider : fake->GetComponents<Collider>()) collider->SetEnabled(false);
  }
}

void TankFakeController::Update() {
  if (isHint) return;
  timerCount += Time::DeltaTime();
  if (timerCount <= kShimmerInterval) return;
  // Drops the excess instead of carrying it over: a frame of 0.25 s gives one step, not two.
  timerCount = 0;
  for (const Ref<GameObject>& ref : giotNuocFake)
    if (GameObject* fake = ref.Get()) fake->SetActive(true);
  // With 200 droplets only indices 0 to 130 can be hidden; with 50, 0 to 49.
  const int drawn = std::min(kShimmerIndexCount, static_cast<int>(giotNuocFake.size()));
  if (drawn == 0) return;
  // Draws may repeat an index, so fewer than 20 may end up hidden.
  for (int i = 0; i < kHiddenPerStep; ++i)
    if (GameObject* fake = giotNuocFake[static_cast<size_t>(Random::Range(0, drawn))].Get()) fake->SetActive(false);
}

void TankFakeController::HideGiotNuocWhenHint() {
  isHint = true;
  for (const Ref<GameObject>& ref : giotNuocFake)
    if (GameObject* fake = ref.Get()) fake->SetActive(false);
}

void TankFakeController::Fields(FieldTable<TankFakeController>& t) {
  t.Field("giotNuocFake", &TankFakeController::giotNuocFake);
}

SLUICE_REGISTER_COMPONENT(TankFakeController);

}  // namespace sluice
