#pragma once
// Physics queries on the current world's PhysicsWorld (they find nothing when the world has none).
// Queries first bring the physics world up to date with the scene (objects moved, colliders
// created, activated or changed since the last step), so they see what the scene holds now. They
// find triggers as well as solid colliders, and only colliders that are active and enabled.
//
// Order of results (stable, independent of the physics engine's internals):
//   RaycastAll: nearest first along the ray; equal distances in collider creation order.
//   OverlapCircle: collider creation order (creation order of the collider components; objects
//   built from a document are created in document order).
// A collider appears at most once. The pointers stay valid until something is destroyed.

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace sluice {

class Collider;
class GameObject;

struct RaycastHit {
  Collider* collider = nullptr;
  // Where the ray meets the collider (on its flat shape at its object's depth), world units.
  Vec3 point;
  // From the ray's origin to `point`, world units.
  float distance = 0;
  GameObject& Object() const;
};

namespace Physics {

// Every layer.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Colliders hit by the ray from `origin` along `direction` (need not be unit length) within
// `maxDistance`, on the layers whose bits are set in `layerMask`. A ray with a depth component
// (direction.z != 0, like a camera's view ray) hits a collider when the point where it crosses the
// collider's depth lies inside the shape; a ray along the plane (direction.z == 0) hits what its
// segment touches, at any depth.
std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                   uint32_t layerMask = kAllLayers);
void RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                std::vector<RaycastHit>& out);

// Colliders that overlap the circle (touching counts), on the layers in `layerMask`, at any depth.
std::vector<Collider*> OverlapCircle(Vec2 center, float radius, uint32_t layerMask = kAllLayers);
void OverlapCircle(Vec2 center, float radius, uint32_t layerMask, std::vector<Collider*>& out);

// A particle of the particle effect on `emitter` touched `hit`: OnParticleCollision(emitter) goes
// to the components of the collider's object (and of its body's object) after the next physics step.
void ReportParticleHit(GameObject& emitter, Collider& hit);

// World gravity, world units / s^2 (a world without physics reports the configured default).
Vec2 Gravity();
void SetGravity(Vec2 gravity);

}  // namespace Physics

}  // namespace sluice
