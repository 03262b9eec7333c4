/*
 * Finds the scroll view for a drag: the reference when set, otherwise a search from the owner's
 * parent, giving null when there is no parent.
 */
#include "engine/ui/drag_forwarder.h"

#include "engine/game_object.h"
#include "engine/ui/scroll_view.h"

namespace sluice {

ScrollView* DragForwarder::Target() {
  if (ScrollView* s = scrollView.Get()) return s;
  GameObject* parent = Owner().Parent();
  return parent ? parent->GetComponentInParent<ScrollView>() : nullptr;
}

void DragForwarder::Fields(FieldTable<DragForwarder>& t) { t.Field("scrollView", &DragForwarder::scrollView); }

SLUICE_REGISTER_COMPONENT(DragForwarder);

}  // namespace sluice
