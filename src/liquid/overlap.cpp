#include "liquid/overlap.h"

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace sluice {

std::vector<GameObject*> OverlapSphere(World& world, Vec3 center, float radius) {
  (void)world;  // the physics queries run on the current world
  std::vector<GameObject*> objects;
  for (Collider* c : Physics::OverlapCircle(center.xy(), radius)) objects.push_back(&c->Owner());
  return objects;
}

}  // namespace sluice
