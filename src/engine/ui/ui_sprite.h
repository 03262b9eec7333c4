#pragma once
// UiSprite: a sprite of the atlas stretched over its object's UiRect, tinted by the widget colour.
// An empty sprite name draws a plain rectangle of the colour (curtains, backgrounds).

#include <string>

#include "engine/ui/ui_widget.h"

namespace sluice {

class UiSprite : public UiWidget {
  SLUICE_COMPONENT(UiSprite)
 public:
  std::string sprite;  // file name under assets/sprites without ".svg"

  static void Fields(FieldTable<UiSprite>& t) {
    UiWidget::Fields(t);
    t.Field("sprite", &UiSprite::sprite);
  }
};

}  // namespace sluice
