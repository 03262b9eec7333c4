#pragma once
// TankFakeController: the fake droplets that shimmer inside a tank. Every 0.1 s all of them are shown
// and 20 drawn at random are hidden again. They are decoration: authored as children of the tank (so
// they stay where the level puts the tank and move with it), and any rigid body or collider they
// carry is switched off when the controller wakes, so no physics can push them out of the tank.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class TankFakeController : public Component {
  SLUICE_COMPONENT(TankFakeController)
 public:
  // Seconds between two shimmer steps (a step runs once more than this has passed).
  static constexpr float kShimmerInterval = 0.1f;
  // Fake droplets hidden again at every step.
  static constexpr int kHiddenPerStep = 20;
  // The shimmer draws the indices 0 .. kShimmerIndexCount - 1 (fewer when the array is shorter).
  static constexpr int kShimmerIndexCount = 131;

  float timerCount = 0;  // seconds since the last shimmer step
  std::vector<Ref<GameObject>> giotNuocFake;
  bool isHint = false;  // shown in the hint view: the shimmer has stopped for good

  // Switches off the physics of the fake droplets.
  void Awake() override;
  // The shimmer step, unless isHint.
  void Update() override;
  // isHint = true and every fake droplet hidden.
  void HideGiotNuocWhenHint();

  static void Fields(FieldTable<TankFakeController>& t);
};

}  // namespace sluice
