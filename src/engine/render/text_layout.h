#pragma once
// Text layout: places the glyphs of a label (with inline colour tags, see color_tags.h) around an
// anchor point. Used by TextRenderer and available to UI widgets that measure or draw text.

#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render/font.h"

namespace sluice {

// Which point of the text block sits on the label's position; the column also aligns the lines.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };
SLUICE_ENUM(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight});

struct TextStyle {
  float size = 1;           // em size, in the caller's units (world units for labels)
  Color color;              // colour until the first tag; its alpha applies to the whole text
  TextAnchor anchor = TextAnchor::UpperLeft;
  float maxWidth = 0;       // > 0: lines wrap at spaces to stay within this width
  float lineSpacing = 1;    // multiple of the font's line height
};

struct GlyphQuad {
  Vec2 min, max;            // corners relative to the anchor point, y up
  float u0, v0, u1, v1;     // atlas rect, v0 at max.y
  Color color;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  Vec2 min, max;            // the text block (line boxes), relative to the anchor point
  int lineCount = 0;
};

// Lays out `text` (UTF-8; '\n' breaks a line; invalid bytes show as '?').
TextLayout LayoutText(const Font& font, std::string_view text, const TextStyle& style);
// Width and height of the laid-out block.
Vec2 MeasureText(const Font& font, std::string_view text, const TextStyle& style);

// Decodes UTF-8 into code points (invalid sequences become U+FFFD).
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace sluice
