#pragma once
// Overlap queries of the level's pieces: the objects whose colliders overlap a circle in the play
// plane (the game's "sphere" around a point; only x and y take part), in the order the physics world
// reports them.

#include <vector>

#include "engine/math.h"

namespace sluice {

class GameObject;
class World;

std::vector<GameObject*> OverlapSphere(World& world, Vec3 center, float radius);
// The same into `out` (cleared first), allocating nothing once `out` has grown: for the queries a
// held pipe end makes every frame.
void OverlapSphere(World& world, Vec3 center, float radius, std::vector<GameObject*>& out);

}  // namespace sluice
