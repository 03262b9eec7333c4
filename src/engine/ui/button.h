#pragma once
// Button: a touchable UI object with a click. A click is a press on the button followed by a release
// over it, without the pointer leaving it in between: leaving it (touch exit) cancels the click even if
// the pointer comes back, and so does a drag taken by a scroll view (see DragForwarder).
//
// The button's rect is its object's UiRect. While pressed, the widgets on its object draw tinted by
// pressedTint.

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/notification.h"
#include "engine/reflect.h"
#include "engine/ui/ui_action.h"
#include "engine/ui/ui_pointer.h"

namespace sluice {

class Button : public Component, public UiPointerHandler {
  SLUICE_COMPONENT(Button)
 public:
  // When off the button still catches touches (nothing beneath it is hit) but nothing is raised.
  bool interactable = true;
  Color pressedTint{0.8f, 0.8f, 0.8f, 1};
  std::vector<UiBinding> onClickBindings;     // called on each click, after onClick's subscribers
  std::vector<UiBinding> onDragOverBindings;  // called when a held pointer slides onto the button

  Notification<> onClick;
  Notification<> onDragOver;
  // true when pressed, false when the press ends (release, exit or cancel).
  Notification<bool> onPress;

  bool IsPressed() const { return pressed_; }

  void OnPointerDown(const UiPointerEvent&) override;
  void OnPointerUp(const UiPointerEvent&, bool over) override;
  void OnPointerExit(const UiPointerEvent&) override;
  void OnPointerDragOver(const UiPointerEvent&) override;
  void OnPointerClick(const UiPointerEvent&) override;
  void OnPointerCancel() override;
  void OnDisable() override;

  static void Fields(FieldTable<Button>& t) {
    t.Field("interactable", &Button::interactable).Field("pressedTint", &Button::pressedTint)
     .Field("onClick", &Button::onClickBindings).Field("onDragOver", &Button::onDragOverBindings);
  }

 private:
  void EndPress();
  bool pressed_ = false;
};

}  // namespace sluice
