/*
 * Turns pointer events into notifications and bindings; release, exit and cancel share EndPress,
 * so onPress(false) is raised once for each press they end.
 */
#include "engine/ui/button.h"

#include "engine/game_object.h"

namespace sluice {

void Button::OnPointerDown(const UiPointerEvent&) {
  if (!interactable) return;
  pressed_ = true;
  onPress.Raise(true);
}

void Button::EndPress() {
  if (!pressed_) return;
  pressed_ = false;
  onPress.Raise(false);
}

void Button::OnPointerUp(const UiPointerEvent&, bool) { EndPress(); }
void Button::OnPointerExit(const UiPointerEvent&) { EndPress(); }
void Button::OnPointerCancel() { EndPress(); }
// Clears the flag without raising onPress(false).
void Button::OnDisable() { pressed_ = false; }

void Button::OnPointerDragOver(const UiPointerEvent&) {
  if (!interactable) return;
  Ref<Button> self(this);
  onDragOver.Raise();
  if (self) InvokeBindings(onDragOverBindings, Owner().Name());
}

void Button::OnPointerClick(const UiPointerEvent&) {
  if (!interactable) return;
  // A subscriber may destroy this button, so the bindings run only if the reference still holds.
  Ref<Button> self(this);
  onClick.Raise();
  if (self) InvokeBindings(onClickBindings, Owner().Name());
}

SLUICE_REGISTER_COMPONENT(Button);

}  // namespace sluice
