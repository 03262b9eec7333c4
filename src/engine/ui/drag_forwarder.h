#pragma once
// DragForwarder: put on a child of a scroll view (a level button of a grid): a drag that begins on
// this object scrolls the view instead, and the press on the object is cancelled (no click).

#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class ScrollView;

class DragForwarder : public Component {
  SLUICE_COMPONENT(DragForwarder)
 public:
  // The view to scroll; when unset, the nearest active ScrollView above the object.
  Ref<ScrollView> scrollView;

  ScrollView* Target();

  static void Fields(FieldTable<DragForwarder>& t);
};

}  // namespace sluice
