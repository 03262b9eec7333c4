#pragma once
// Angles and turns in the play plane as the pipes and mouths measure them. They differ from the
// engine's SignedAngle at the edges: an angle of exactly 180 degrees (zero cross product) counts as
// positive, and a vector too short to have a direction gives an angle of 0.

#include "engine/math.h"

namespace sluice::pipe_geometry {

// Vectors shorter than this have no direction (angles to them are 0).
constexpr double kMinDirectionLength = 1e-15;
// Degrees to radians as the pipes' turns convert them (pi rounded to a float).
constexpr float kDegToRad = 3.1415927f / 180.0f;

// The unsigned angle between u and v in degrees, 0 to 180 (3D vectors).
float Angle(Vec3 u, Vec3 v);
// Angle(u, v), negated when the z component of u x v is negative.
float SignedAngle(Vec3 u, Vec3 v);
// v turned counter-clockwise by `degrees` in the x-y plane; z dropped.
Vec3 Rotate(Vec3 v, float degrees);
// The z rotation (degrees) that aims an object's right axis along `direction`: the signed angle
// from the world right axis (1, 0, 0).
float AimAngle(Vec3 direction);

}  // namespace sluice::pipe_geometry
