#pragma once
// Internal to the physics .cpp files (never include it from a public header): the Box2D headers and
// the conversion between world units and Box2D's.
//
// Box2D runs at kBox2dScale Box2D units per world unit. Its built-in tolerances are fixed in metres
// (fat bounding boxes grow by 0.1, contacts are kept 0.005 apart, a body moves at most 2 per step),
// and the game's droplets (radius 0.1) sit at the small end of what those suit: at three units per
// world unit the broad phase finds far fewer false pairs among droplets, while the speed cap is still
// 2 / 3 world units per step (33 world units per second at 50 steps per second). See docs/physics.md.

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include "engine/math.h"

namespace sluice::b2u {

constexpr float kBox2dScale = 3.0f;
constexpr float kInvScale = 1.0f / kBox2dScale;

inline b2Vec2 ToB2(Vec2 v) { return {v.x * kBox2dScale, v.y * kBox2dScale}; }
inline Vec2 FromB2(const b2Vec2& v) { return {v.x * kInvScale, v.y * kInvScale}; }
inline float LengthToB2(float l) { return l * kBox2dScale; }
inline float RadToDeg(float r) { return r * kRad2Deg; }
inline float DegToRad(float d) { return d * kDeg2Rad; }

}  // namespace sluice::b2u
