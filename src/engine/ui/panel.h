#pragma once
// Panel: groups a UI subtree under one alpha and, optionally, a clipping rectangle.
//
// Alpha: the panel's alpha multiplies every widget on its object and beneath it; nested panels
// multiply (two panels at 0.5 give 0.25).
//
// Clipping: when `clipping` is on, widgets on the panel's object and beneath it are drawn and touched
// only inside the clip region. The region is given in the panel's own space (reference pixels from its
// pivot): its centre is the centre of the panel's rect plus clipCenter plus clipOffset, its size is
// clipSize, or the panel's rect size when clipSize is (0, 0). A scroll view moves the panel by d and its
// clipOffset by -d, so the visible window stays in place while the content moves. Nested clipping
// panels intersect.

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/ui/ui_alpha.h"

namespace sluice {

class Panel : public Component, public UiAlphaTarget {
  SLUICE_COMPONENT(Panel)
 public:
  float alpha = 1;
  bool clipping = false;
  Vec2 clipCenter;  // reference pixels, panel space
  Vec2 clipSize;    // (0, 0): the panel's rect
  Vec2 clipOffset;  // reference pixels, panel space

  float Alpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }

  static void Fields(FieldTable<Panel>& t) {
    t.Field("alpha", &Panel::alpha).Field("clipping", &Panel::clipping)
     .Field("clipCenter", &Panel::clipCenter).Field("clipSize", &Panel::clipSize)
     .Field("clipOffset", &Panel::clipOffset);
  }
};

}  // namespace sluice
