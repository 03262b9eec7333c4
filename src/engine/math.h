/*
 * Float arithmetic on small values passed by copy, with no shared state and much of it usable in
 * constant expressions. Angles are taken and returned in degrees and become radians only around
 * the standard trigonometric calls. A Vec2 turns into a Vec3 implicitly with z 0, while the way
 * back is the explicit xy().
 */
#pragma once
// Small value types shared by the engine and the game: single-precision vectors in world units,
// colours, and the helpers that the transforms need.

#include <cmath>

namespace sluice {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison of each component with no tolerance, so results of different calculations may
  // differ by rounding.
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when only comparing: (3, 4) gives 25, to be held against a squared
  // distance.
  constexpr float SqrLength() const { return x * x + y * y; }
  // Unit vector in the same direction; the zero vector stays zero.
  Vec2 Normalized() const { float l = Length(); return l > 1e-5f ? *this / l : Vec2{}; }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  // The z part of the 3D cross product: positive when b lies counter-clockwise of a, so (1, 0) and
  // (0, 1) give 1.
  static constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  // t is not clamped: from (0, 0) to (10, 0), t = 1.5 gives (15, 0).
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  // Same threshold as Vec2: a length of 1e-5 or less gives the zero vector instead of dividing by
  // almost nothing.
  Vec3 Normalized() const { float l = Length(); return l > 1e-5f ? *this / l : Vec3{}; }
  static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Linear colour with alpha, each channel 0..1.
struct Color {
  // A default colour is opaque white.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // 0xRRGGBB with the given alpha.
  static constexpr Color Hex(unsigned rgb, float a = 1) {
    // 0xFF8000 gives r = 255/255 = 1, g = 128/255, about 0.502, and b = 0. Bits above the low 24
    // are masked away, so alpha comes only from the argument.
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
  }
};

// Rotates v counter-clockwise by the angle in degrees.
inline Vec2 Rotate(Vec2 v, float degrees) {
  // (1, 0) turned by 90 degrees has c near 0 and s = 1, giving about (0, 1).
  float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Signed angle in degrees from a to b, counter-clockwise positive, in (-180, 180].
inline float SignedAngle(Vec2 a, Vec2 b) {
  // Cross and dot both scale with the two lengths, so the inputs need not be unit vectors: (1, 0)
  // to (0, 2) has cross 2 and dot 0, which is 90 degrees.
  return std::atan2(Vec2::Cross(a, b), Vec2::Dot(a, b)) * kRad2Deg;
}

// Expects lo <= hi. A NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace sluice
