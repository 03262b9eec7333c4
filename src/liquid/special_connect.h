#pragma once
// SpecialConnect: an authored record that an elastic pipe holds in a list (MoveablePipe::
// specialConnects): a fixed mouth and two points in the play plane. The game carries these records
// with the level; no operation reads them.

#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class ImMoveAbleMouth;

struct SpecialConnect {
  Ref<ImMoveAbleMouth> imMoveAbleMouth;
  Vec2 v1, v2;  // world units

  // v1 and v2 with z = 0.
  Vec3 V1() const { return {v1, 0}; }
  Vec3 V2() const { return {v2, 0}; }

  static void Fields(FieldTable<SpecialConnect>& t);
};

}  // namespace sluice
