#pragma once
// Collision: what a component's OnCollisionEnter is told about a contact that has just begun.
// Each side of a contact gets its own report, with "this" and "other" seen from that side.

#include "engine/math.h"

namespace sluice {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
  // The other side of the contact. Valid only during the handler call.
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;    // the body carrying the other collider; nullptr when static
  // This side: the collider of the receiving object (or of a child, for reports to a body's object).
  Collider* thisCollider = nullptr;
  // Contact point in world units (the mean of the contact points) and the unit normal pointing from
  // this collider toward the other.
  Vec2 point;
  Vec2 normal;
  // Velocity of the other body at the contact point minus this one's, world units per second,
  // as it was when the contact began (before the solver separated them).
  Vec2 relativeVelocity;
};

}  // namespace sluice
