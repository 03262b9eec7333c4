#pragma once
// TextRenderer: a label in world space. The text may carry inline colour tags ("[FF4747]red"); the
// block is placed by `anchor` around the object's position, `fontSize` world units per em, wrapping at
// `maxWidth` when that is positive. An optional outline and an optional drop shadow are drawn behind.

#include <string>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/renderable.h"
#include "engine/render/text_layout.h"

namespace sluice {

// How laid-out text is drawn besides its own colours.
struct TextEffects {
  Color outlineColor{0, 0, 0, 0};   // alpha 0: no outline
  float outlineWidth = 0.08f;       // em, up to 0.12
  Color shadowColor{0, 0, 0, 0};    // alpha 0: no shadow
  Vec2 shadowOffset{0.04f, -0.04f}; // in the layout's units
};

// Writes a layout as one distance-field item (shadow, outline, then the glyphs), placed by the 2x3
// affine matrix m (columns: x axis, y axis, translation). For UI widgets that draw text themselves.
void EmitText(DrawContext& dc, const Font& font, const TextLayout& layout, const float m[6], int sortingOrder,
              float z, const TextEffects& effects = {});

class TextRenderer : public Renderable {
  SLUICE_COMPONENT(TextRenderer)
 public:
  std::string text;
  float fontSize = 0.5f;        // world units per em
  Color color;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  float maxWidth = 0;           // world units; 0: no wrapping
  float lineSpacing = 1;
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0.08f;   // em
  Color shadowColor{0, 0, 0, 0};
  Vec2 shadowOffset{0.04f, -0.04f};  // world units

  // The block the text covers, relative to the object's position (world units before its scale).
  Vec2 BlockMin();
  Vec2 BlockMax();

  void Draw(DrawContext& dc) override;

  static void Fields(FieldTable<TextRenderer>& t);

 private:
  const TextLayout& Layout(const Font& font);
  // The layout is redone only when what shapes it changes.
  TextLayout layout_;
  std::string laidText_;
  TextStyle laidStyle_;
  const Font* laidFont_ = nullptr;
};

}  // namespace sluice
