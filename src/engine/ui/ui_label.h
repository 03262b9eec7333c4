#pragma once
// UiLabel: text drawn inside its object's UiRect. Inline colour tags ("[FF4747]") colour the text that
// follows (see engine/render/color_tags.h); the widget colour is the colour before the first tag and
// its alpha applies to the whole text.

#include <string>

#include "engine/render/text_layout.h"
#include "engine/ui/ui_widget.h"

namespace sluice {

class UiLabel : public UiWidget {
  SLUICE_COMPONENT(UiLabel)
 public:
  std::string text;
  float fontSize = 48;  // em size, reference pixels
  // Which point of the rect the text block sits on; also how lines align.
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;     // lines wrap at spaces to stay within the rect's width

  void SetText(std::string t) { text = std::move(t); }
  const std::string& Text() const { return text; }

  static void Fields(FieldTable<UiLabel>& t) {
    UiWidget::Fields(t);
    t.Field("text", &UiLabel::text).Field("fontSize", &UiLabel::fontSize)
     .Field("alignment", &UiLabel::alignment).Field("wrap", &UiLabel::wrap);
  }
};

}  // namespace sluice
