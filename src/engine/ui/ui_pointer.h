#pragma once
// The pointer as the UI sees it, and the handler interface through which UI components receive it.
//
// Rules (UiSystem applies them once per frame to the primary pointer, in screen pixels, y down):
//   - Down goes to the topmost touchable object under the pointer when it is pressed.
//   - While held, leaving that object sends it Exit (and coming back, Enter); moving onto another
//     touchable object sends that one DragOver.
//   - On release the pressed object gets Up (with whether the pointer is still over it), then Click
//     when the pointer is over it and never left it since the press.
//   - Once the pointer has moved more than the drag threshold, a scroll view that takes the drag (the
//     pressed object's DragForwarder's, or the pressed scroll view itself) gets DragBegin, Drag and
//     DragEnd; the pressed object then gets Cancel and no Up, Exit, DragOver or Click follows.

#include "engine/math.h"

namespace sluice {

struct UiPointerEvent {
  Vec2 position;       // screen pixels
  Vec2 delta;          // screen pixels moved since the last frame
  Vec2 pressPosition;  // where the press began
};

// Implemented by components (alongside Component) that react to the pointer. Only handlers that are
// active and enabled receive events.
class UiPointerHandler {
 public:
  virtual ~UiPointerHandler() = default;
  virtual void OnPointerDown(const UiPointerEvent&) {}
  // `over`: the pointer is over this object at release.
  virtual void OnPointerUp(const UiPointerEvent&, bool over) { (void)over; }
  virtual void OnPointerExit(const UiPointerEvent&) {}
  virtual void OnPointerEnter(const UiPointerEvent&) {}
  virtual void OnPointerDragOver(const UiPointerEvent&) {}
  virtual void OnPointerClick(const UiPointerEvent&) {}
  virtual void OnPointerCancel() {}
  // Sent to the scroll view that takes a drag.
  virtual void OnDragBegin(const UiPointerEvent&) {}
  virtual void OnDrag(const UiPointerEvent&) {}
  virtual void OnDragEnd(const UiPointerEvent&) {}
};

}  // namespace sluice
