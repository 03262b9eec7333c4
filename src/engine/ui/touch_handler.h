#pragma once
// TouchHandler: makes a plain scene object touchable (a start button drawn in the world, a level
// object). In the world it is hit inside the object's collider when the object has an enabled one in
// the physics world, else inside a rectangle of `size` world units around `center`, both in the
// object's local space (so the object's scale and rotation apply); under a UiRoot it uses its object's
// UiRect instead.
//
// Notifications, all without arguments:
//   onTouchDown  - the pointer went down over it;
//   onTouchExit  - the held pointer left it;
//   onTouchUp    - the press that began on it ended with the pointer over it;
//   onClick      - down, then up over it, without leaving it in between.

#include "engine/math.h"
#include "engine/notification.h"
#include "engine/reflect.h"
#include "engine/ui/ui_pointer.h"

namespace sluice {

class TouchHandler : public Component, public UiPointerHandler {
  SLUICE_COMPONENT(TouchHandler)
 public:
  Vec2 size{1, 1};  // world units, local space
  Vec2 center;      // world units, local space

  Notification<> onTouchDown;
  Notification<> onTouchExit;
  Notification<> onTouchUp;
  Notification<> onClick;

  // True when the world-space point lies in the handler's collider (if it has one), else its rectangle.
  bool ContainsWorldPoint(Vec2 world) const;

  void OnEnable() override;
  void OnDisable() override;

  void OnPointerDown(const UiPointerEvent&) override { onTouchDown.Raise(); }
  void OnPointerExit(const UiPointerEvent&) override { onTouchExit.Raise(); }
  void OnPointerUp(const UiPointerEvent&, bool over) override {
    if (over) onTouchUp.Raise();
  }
  void OnPointerClick(const UiPointerEvent&) override { onClick.Raise(); }

  static void Fields(FieldTable<TouchHandler>& t) {
    t.Field("size", &TouchHandler::size).Field("center", &TouchHandler::center);
  }
};

}  // namespace sluice
