/*
 * Spreads children over columns and rows, at once or, through a flag, in the late step.
 */
#include "engine/ui/grid.h"

#include "engine/game_object.h"

namespace sluice {

void Grid::Reposition() {
  repositionNow = false;
  GameObject& o = Owner();
  int i = 0;
  for (size_t c = 0; c < o.ChildCount(); ++c) {
    GameObject* child = o.Child(c);
    if (hideInactive && !child->IsActiveSelf()) continue;
    // With 3 columns, the fifth placed child (i = 4) lands in column 1, row 1.
    const int col = columns > 0 ? i % columns : i;
    const int row = columns > 0 ? i / columns : 0;
    const Vec3 p = child->LocalPosition();
    child->SetLocalPosition({col * cellSize.x, -row * cellSize.y, p.z});
    ++i;
  }
}

void Grid::LateUpdate() {
  if (repositionNow) Reposition();
}

SLUICE_REGISTER_COMPONENT(Grid);

}  // namespace sluice
