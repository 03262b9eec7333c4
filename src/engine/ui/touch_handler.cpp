/*
 * Tests a world point against the object's collider or a local rectangle, and registers the
 * handler with the UI system on enable and removes it on disable.
 */
#include "engine/ui/touch_handler.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sluice {

bool TouchHandler::ContainsWorldPoint(Vec2 world) const {
  // Without a physics world a collider has no shape to test, so the rectangle stands in.
  if (const Collider* col = Owner().GetComponent<Collider>();
      col && col->IsActiveAndEnabled() && GetWorld().GetSystem<PhysicsWorld>())
    return col->OverlapPoint(world);
  // Borrows the object's own z so the point lies at its depth before the conversion. Points
  // exactly on the rectangle's edge count as inside.
  const Vec3 local = Owner().InverseTransformPoint({world.x, world.y, Owner().Position().z});
  return std::fabs(local.x - center.x) <= size.x * 0.5f && std::fabs(local.y - center.y) <= size.y * 0.5f;
}

void TouchHandler::OnEnable() { UiSystem::Of(GetWorld()).Register(this); }

void TouchHandler::OnDisable() {
  if (UiSystem* s = GetWorld().GetSystem<UiSystem>()) s->Unregister(this);
}

SLUICE_REGISTER_COMPONENT(TouchHandler);

}  // namespace sluice
