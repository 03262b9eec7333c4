#pragma once
// ScrollView: a clipped window onto content that the pointer drags. It sits on the object that carries
// the clipping Panel; the content is that object's subtree. Dragging moves the object by d (in its
// parent's space) and the panel's clipOffset by -d, so the window stays where it is while the content
// slides through it. Code may set the object's local position and the clip offset directly in the
// same way (keeping their sum).
//
// Bounds: with restrictWithinBounds the content always covers the window along the movement axes: it
// cannot be dragged past its first or last row, and content smaller than the window sits at the top
// (vertical) or left (horizontal). The content's bounds are the union of the UiRects beneath the
// object. With inertia, a released drag keeps gliding at the release speed, slowing by
// decelerationRate (the fraction of speed left after one second, unscaled time).
//
// A drag that begins on the scroll view's own area scrolls it; one that begins on a child needs a
// DragForwarder on that child.

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"

namespace sluice {

class Panel;

enum class ScrollMovement { Vertical, Horizontal, Free };
SLUICE_ENUM(ScrollMovement, {"Vertical", ScrollMovement::Vertical}, {"Horizontal", ScrollMovement::Horizontal},
            {"Free", ScrollMovement::Free});

class ScrollView : public Component, public UiPointerHandler {
  SLUICE_COMPONENT(ScrollView)
 public:
  ScrollMovement movement = ScrollMovement::Vertical;
  bool restrictWithinBounds = true;
  bool inertia = true;
  float decelerationRate = 0.135f;

  // Moves the content by `delta` reference pixels of the parent's space (along the movement axes
  // only), then keeps it within bounds if asked.
  void Scroll(Vec2 delta);
  // Moves the content the least distance that makes it cover the window. Returns that distance
  // (own space).
  Vec2 RestrictWithinBounds();
  // The content's bounds and the visible window, in the object's own space (reference pixels from
  // its pivot). ContentBounds is false when nothing beneath has a rect.
  bool ContentBounds(UiRectF& out) const;
  UiRectF ViewRegion() const;

  Vec2 Velocity() const { return velocity_; }  // own space, reference pixels per second
  void StopMomentum() { velocity_ = {}; }
  bool IsDragging() const { return dragging_; }

  void Update() override;
  void OnPointerDown(const UiPointerEvent&) override { StopMomentum(); }
  void OnDragBegin(const UiPointerEvent&) override;
  void OnDrag(const UiPointerEvent&) override;
  void OnDragEnd(const UiPointerEvent&) override;
  void OnDisable() override;

  static void Fields(FieldTable<ScrollView>& t) {
    t.Field("movement", &ScrollView::movement).Field("restrictWithinBounds", &ScrollView::restrictWithinBounds)
     .Field("inertia", &ScrollView::inertia).Field("decelerationRate", &ScrollView::decelerationRate);
  }

 private:
  // Moves by `d` in own space (the content moves; the window stays).
  void MoveOwn(Vec2 d);
  Vec2 Mask(Vec2 v) const;
  Panel* FindPanel() const;

  Vec2 velocity_;
  bool dragging_ = false;
};

}  // namespace sluice
