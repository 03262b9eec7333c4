/*
 * Collects the owners of the colliders overlapping a circle, dropping z; the returning form wraps
 * the buffer-filling one.
 */
#include "liquid/overlap.h"

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace sluice {

std::vector<GameObject*> OverlapSphere(World& world, Vec3 center, float radius) {
  std::vector<GameObject*> objects;
  OverlapSphere(world, center, radius, objects);
  return objects;
}

void OverlapSphere(World& world, Vec3 center, float radius, std::vector<GameObject*>& out) {
  (void)world;  // the physics queries run on the current world
  thread_local std::vector<Collider*> colliders;
  Physics::OverlapCircle(center.xy(), radius, Physics::kAllLayers, colliders);
  out.clear();
  // One entry per collider: an object with two overlapping colliders is listed twice.
  for (Collider* c : colliders) out.push_back(&c->Owner());
}

}  // namespace sluice
