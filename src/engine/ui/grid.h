#pragma once
// Grid: lays its children out in cells of cellSize reference pixels, `columns` to a row, left to right
// and then downwards (y decreases row by row), the first cell's centre at the grid's origin. Children
// are placed in child order; inactive ones are skipped when hideInactive is on. The layout runs before
// the first frame and whenever Reposition() is called (or repositionNow is set, at the next late step).

#include "engine/math.h"
#include "engine/reflect.h"

namespace sluice {

class Grid : public Component {
  SLUICE_COMPONENT(Grid)
 public:
  Vec2 cellSize{100, 100};
  int columns = 0;  // 0: everything in one row
  bool hideInactive = true;
  bool repositionNow = false;

  void Reposition();

  void Start() override { Reposition(); }
  void LateUpdate() override;

  static void Fields(FieldTable<Grid>& t) {
    t.Field("cellSize", &Grid::cellSize).Field("columns", &Grid::columns)
     .Field("hideInactive", &Grid::hideInactive).Field("repositionNow", &Grid::repositionNow);
  }
};

}  // namespace sluice
