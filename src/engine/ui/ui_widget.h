#pragma once
// UiWidget: base of the UI components that draw (UiSprite, UiLabel). A widget draws inside the UiRect
// of its object, so every widget's object needs one (UiRect::Ensure).
//
// Colour and alpha: `color` tints this widget only; `alpha` multiplies this widget and everything
// beneath its object, like a panel's alpha (so fading a button's sprite fades its label child too).
// The drawn alpha is color.a times the alpha of the object and of every ancestor.

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/ui/ui_alpha.h"

namespace sluice {

class UiWidget : public Component, public UiAlphaTarget {
 public:
  Color color;
  float alpha = 1;
  // The widget's rect catches touches (nothing happens on them), so objects beneath it cannot be
  // touched there; for dialog backgrounds and full-screen curtains.
  bool blocksTouches = false;

  float Alpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }

  template <class S>
  static void Fields(FieldTable<S>& t) {
    t.Field("color", &UiWidget::color).Field("alpha", &UiWidget::alpha)
     .Field("blocksTouches", &UiWidget::blocksTouches);
  }
};

}  // namespace sluice
