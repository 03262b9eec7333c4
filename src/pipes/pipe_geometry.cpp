/*
 * Measures angles through the normalised dot product and takes their sign from the cross product's
 * z. AimAngle builds on SignedAngle, which builds on Angle, so all three share its handling of
 * very short vectors.
 */
#include "pipes/pipe_geometry.h"

#include <algorithm>
#include <cmath>

namespace sluice::pipe_geometry {

float Angle(Vec3 u, Vec3 v) {
  // In double: the 140-degree offer rule and the sector edges compare against whole degrees.
  const double ux = u.x, uy = u.y, uz = u.z, vx = v.x, vy = v.y, vz = v.z;
  const double lu = std::sqrt(ux * ux + uy * uy + uz * uz), lv = std::sqrt(vx * vx + vy * vy + vz * vz);
  if (lu < kMinDirectionLength || lv < kMinDirectionLength) return 0;
  // Rounding can push the quotient just past 1 or -1, where acos would give NaN.
  const double cosine = std::clamp((ux * vx + uy * vy + uz * vz) / (lu * lv), -1.0, 1.0);
  return static_cast<float>(std::acos(cosine) * 180.0 / 3.14159265358979323846);
}

float SignedAngle(Vec3 u, Vec3 v) {
  const float angle = Angle(u, v);
  const double crossZ = static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x;
  return crossZ < 0 ? -angle : angle;
}

Vec3 Rotate(Vec3 v, float degrees) {
  const float radians = degrees * kDegToRad;
  const float c = std::cos(radians), s = std::sin(radians);
  // For example, (1, 0) turned by 90 degrees becomes about (0, 1).
  return {v.x * c - v.y * s, v.x * s + v.y * c, 0};
}

float AimAngle(Vec3 direction) { return SignedAngle({1, 0, 0}, direction); }

}  // namespace sluice::pipe_geometry
