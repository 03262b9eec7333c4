#pragma once
// UiRect: the layout of a UI object in reference pixels (the canvas of UiRoot, y up).
//
// Each UI object's rect is placed inside its parent's rect:
//   - anchorMin / anchorMax are fractions of the parent's rect (0,0 its bottom-left, 1,1 its top-right).
//     Where they are equal on an axis the rect keeps `size` on that axis; where they differ it stretches
//     between them and `size` is added to the stretched length (negative insets it).
//   - pivot is the point of this rect, as a fraction of it, that the object's local position places;
//     the local position (x, y of the transform) is the offset of the pivot from the anchor point.
//   - the local scale (x, y) scales the rect and everything beneath it about the pivot; rotation is not
//     used by the UI.
// An object without a UiRect counts as a zero-size rect at its local position from the parent's pivot,
// so plain grouping objects work as in any scene tree.

#include "engine/math.h"
#include "engine/reflect.h"

namespace sluice {

class UiRect : public Component {
  SLUICE_COMPONENT(UiRect)
 public:
  Vec2 size{100, 100};        // reference pixels
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};

  // Anchors both corners at one point of the parent's rect.
  void SetAnchor(Vec2 a) { anchorMin = anchorMax = a; }
  // Stretches over the whole parent rect (size then acts as an outset: (0, 0) fills it exactly).
  void SetStretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; size = {0, 0}; }

  // The rect's size for a parent rect of `parentSize` (reference pixels, before scaling).
  Vec2 ResolvedSize(Vec2 parentSize) const;

  // The UiRect of `object`, added with the defaults when it has none.
  static UiRect& Ensure(GameObject& object);

  static void Fields(FieldTable<UiRect>& t) {
    t.Field("size", &UiRect::size).Field("pivot", &UiRect::pivot)
     .Field("anchorMin", &UiRect::anchorMin).Field("anchorMax", &UiRect::anchorMax);
  }
};

}  // namespace sluice
