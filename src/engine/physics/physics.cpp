/*
 * Forwards the free physics functions to the PhysicsWorld that PhysicsWorld::Get() returns, and
 * keeps no state of its own. When that is null, the queries leave an empty list and SetGravity
 * does nothing. The forms that return a vector wrap the ones that fill one.
 */
#include "engine/physics/physics.h"

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace sluice {

GameObject& RaycastHit::Object() const { return collider->Owner(); }

namespace Physics {

std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
  std::vector<RaycastHit> out;
  RaycastAll(origin, direction, maxDistance, layerMask, out);
  return out;
}

void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, std::vector<RaycastHit>& out) {
  out.clear();
  if (PhysicsWorld* p = PhysicsWorld::Get()) p->RaycastAll(origin, direction, maxDistance, layerMask, out);
}

std::vector<Collider*> OverlapCircle(Vec2 center, float radius, uint32_t layerMask) {
  std::vector<Collider*> out;
  OverlapCircle(center, radius, layerMask, out);
  return out;
}

void OverlapCircle(Vec2 center, float radius, uint32_t layerMask, std::vector<Collider*>& out) {
  out.clear();
  if (PhysicsWorld* p = PhysicsWorld::Get()) p->OverlapCircle(center, radius, layerMask, out);
}

void ReportParticleHit(GameObject& emitter, Collider& hit) {
  // The physics world is looked up through the collider that was hit, not through
  // PhysicsWorld::Get() as elsewhere here, so the report reaches the world that owns the collider.
  if (PhysicsWorld* p = hit.GetWorld().GetSystem<PhysicsWorld>()) p->ReportParticleHit(emitter, hit);
}

Vec2 Gravity() {
  PhysicsWorld* p = PhysicsWorld::Get();
  return p ? p->Gravity() : PhysicsLayers::CurrentSettings().gravity;
}

void SetGravity(Vec2 gravity) {
  if (PhysicsWorld* p = PhysicsWorld::Get()) p->SetGravity(gravity);
}

}  // namespace Physics

}  // namespace sluice
