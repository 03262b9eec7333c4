#pragma once
// Font: a TrueType font baked once into a signed-distance-field atlas (one 8-bit channel), so labels
// stay sharp at any size. Metrics are in em units (multiply by the font size).
//
// Fonts are plain memory, need no GL context and may be shared by several renderers; each renderer
// uploads the atlas into its own context.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sluice {

struct Glyph {
  uint32_t codepoint = 0;
  float advance = 0;            // pen advance, em
  float x0 = 0, y0 = 0;         // quad corners relative to the pen on the baseline, em, y up
  float x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0;         // atlas rect; v0 is the top row
  float u1 = 0, v1 = 0;
  bool visible = false;         // false for spaces and other blank glyphs
};

class Font {
 public:
  // The game's label font: the first of Quicksand Bold, Comfortaa Bold, DejaVu Sans Bold found under
  // /usr/share/fonts/truetype. Loaded once per process; nullptr (and an error in the log) if none.
  static std::shared_ptr<Font> Default();
  // Bakes the font file at `path`; nullptr with `error` set when it cannot be read or parsed.
  static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);

  // The glyph of a code point, or of '?' when the font has none baked.
  const Glyph& Find(uint32_t codepoint) const;
  bool Has(uint32_t codepoint) const { return glyphs_.count(codepoint) != 0; }
  // Extra advance between two code points, em (usually negative or 0).
  float Kerning(uint32_t left, uint32_t right) const;

  float Ascent() const { return ascent_; }      // em above the baseline
  float Descent() const { return descent_; }    // em below the baseline (positive)
  float LineHeight() const { return lineHeight_; }  // baseline to baseline, em

  int AtlasWidth() const { return width_; }
  int AtlasHeight() const { return height_; }
  // Distance field, rows top to bottom; 128 is the glyph edge, larger is inside.
  const std::vector<uint8_t>& AtlasPixels() const { return pixels_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::vector<uint8_t> ttf_;
  struct Info;
  std::shared_ptr<Info> info_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  float emPixels_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace sluice
