#pragma once
// Splits a closed polygon path into convex pieces of at most ShapePiece::kMaxPoints vertices (the
// physics engine takes convex polygons only): ear clipping into triangles, then neighbouring
// triangles are merged while the union stays convex. Repeated and collinear points are dropped
// first. A path that crosses itself is clipped as far as ears can be found and the rest is fanned:
// the split always ends, and gives pieces wherever the path encloses net area (a bow tie, whose two
// lobes cancel, gives none).

#include <span>
#include <vector>

#include "engine/math.h"
#include "engine/physics/collider.h"

namespace sluice {

// Appends the pieces of `path` to `out` (nothing for fewer than three distinct points or no area).
void SplitPolygon(std::span<const Vec2> path, std::vector<ShapePiece>& out);

}  // namespace sluice
