/*
 * Resolves a rect's size against its parent's and supplies a UiRect on demand.
 */
#include "engine/ui/ui_rect.h"

#include "engine/game_object.h"

namespace sluice {

Vec2 UiRect::ResolvedSize(Vec2 parentSize) const {
  Vec2 s = size;
  // Anchors 0 and 1 under a parent 200 wide with size -20 give 180.
  if (anchorMin.x != anchorMax.x) s.x += parentSize.x * (anchorMax.x - anchorMin.x);
  if (anchorMin.y != anchorMax.y) s.y += parentSize.y * (anchorMax.y - anchorMin.y);
  return s;
}

UiRect& UiRect::Ensure(GameObject& object) {
  if (UiRect* r = object.GetComponent<UiRect>()) return *r;
  return *object.AddComponent<UiRect>();
}

SLUICE_REGISTER_COMPONENT(UiRect);

}  // namespace sluice
