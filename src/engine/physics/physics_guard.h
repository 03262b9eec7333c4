#pragma once
// The limits of every value the physics components hand to Box2D, and the check that holds values to
// them. Box2D aborts the process on its assertions: a non-finite position, angle, velocity or damping,
// a negative damping, a body whose inertia comes out non-positive (giant or far-off shapes do that
// in float arithmetic). Values come from documents and from code at run time, so each one is checked
// on its way in: a bad one is clamped into its range (NaN takes a stated fallback) and reported by
// one error line per object and field, however often it comes back:
//
//   Physics: 'ball' Rigidbody.drag: inf is outside [0, 1e+06]; using 1e+06
//
// Units: world units, seconds, kilograms, degrees (before the conversion to Box2D's units). Main
// thread only.

#include <string_view>

#include "engine/math.h"

namespace sluice {

class GameObject;

namespace physics_guard {

// |x| and |y| of a body, a static collider or a joint anchor, world units. Far beyond any level
// (code parks objects at 1e5 to hide them), near enough that Box2D's float arithmetic stays finite.
constexpr float kMaxCoordinate = 1e7f;
// Distance of any point of a shape from its body's origin, and a circle's radius, world units.
// Inertia grows with its fourth power; at this reach it stays well inside float range.
constexpr float kMaxShapeReach = 1e4f;
// World units per second (Box2D caps a step at 2/3 world unit, 33 per second, anyway).
constexpr float kMaxSpeed = 1e5f;
constexpr float kMaxAngularSpeed = 1e7f;  // degrees per second
constexpr float kMaxAngle = 1e7f;         // degrees: rotations, hinge limits
constexpr float kMaxDrag = 1e6f;          // per second: stops a body within one step
constexpr float kMaxGravityScale = 1e3f;
constexpr float kMaxGravity = 1e4f;       // world units per second squared
constexpr float kMinMass = 1e-6f;         // kilograms
constexpr float kMaxMass = 1e9f;
// The farthest a query reaches (a ray's length, a circle's radius), world units: past every body.
constexpr float kMaxQueryReach = 4 * kMaxCoordinate;
constexpr float kMaxFriction = 1e3f;
constexpr float kMaxBounciness = 1e3f;

// The field a value belongs to: `component` ("Rigidbody"; empty for the object's own transform) and
// `name` ("drag") on the object `who` (null for a value of the whole physics world, reported each
// time). Views of literals or of names that outlive the call.
struct Field {
  const GameObject* who = nullptr;
  std::string_view component;
  std::string_view name;
};

// A setting (mass, drag, a scale): `v` when it lies in [lo, hi]. Otherwise `v` clamped into the
// range (infinity to its end), or `fallback` for NaN, with the error line for the field.
float Clamp(const Field& field, float v, float lo, float hi, float fallback);
// A place, angle or velocity: `v` when it lies in [-limit, limit]; a finite value beyond is clamped,
// a non-finite one (an axis of it) takes the fallback's, with the error line for the field.
float Place(const Field& field, float v, float limit, float fallback);
Vec2 Place(const Field& field, Vec2 v, float limit, Vec2 fallback);
// False, with the error line for the field, when `v` (every axis of it) is not within [-limit, limit].
bool Within(const Field& field, float v, float limit);
bool Within(const Field& field, Vec2 v, float limit);
// Reports a value refused for `reason` (once per object and field, like Clamp).
void Refuse(const Field& field, std::string_view reason);

}  // namespace physics_guard
}  // namespace sluice
