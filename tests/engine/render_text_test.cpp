/*
 * Checks how text turns into coloured glyph quads: bracketed tags split a string into runs, UTF-8
 * bytes become code points, and a layout places the glyphs in a block around the origin. The tag
 * and UTF-8 tests need no font and compare exact results. The layout tests share a fixture that
 * loads a font first, and they compare against that font's own metrics, because the installed font
 * can differ from machine to machine.
 */
#include <gtest/gtest.h>

#include "engine/render/color_tags.h"
#include "engine/render/font.h"
#include "engine/render/text_layout.h"

namespace sluice {
namespace {

// Four different channel values, so a swapped or dropped channel shows in the comparisons.
const Color kBase{0.1f, 0.2f, 0.3f, 0.5f};

TEST(ColorTags, SixHexDigitsInBracketsColourWhatFollows) {
  struct Case {
    const char* text;
    std::vector<ColoredRun> runs;
  };
  // A tag names only red, green and blue; the alpha of 0.5 has to come from the base colour.
  const Color red = Color::Hex(0xFF4747, 0.5f), black = Color::Hex(0x000000, 0.5f);
  const std::vector<Case> cases = {
      {"plain", {{"plain", kBase}}},
      {"[FF4747]12", {{"12", red}}},
      {"Turns: [FF4747]3[000000]/5", {{"Turns: ", kBase}, {"3", red}, {"/5", black}}},
      {"[ff4747]lower", {{"lower", red}}},
      {"[FF0000][FF4747]last tag wins", {{"last tag wins", red}}},
      {"[FF4747]", {}},
      {"", {}},
      // Not tags: wrong length, not hexadecimal, unclosed.
      {"[GG0000]x", {{"[GG0000]x", kBase}}},
      {"[12345]x", {{"[12345]x", kBase}}},
      {"[1234567]x", {{"[1234567]x", kBase}}},
      {"a[FF47", {{"a[FF47", kBase}}},
      {"[b]bold[/b]", {{"[b]bold[/b]", kBase}}},
      {"[[FF4747]]", {{"[", kBase}, {"]", red}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColorTags(c.text, kBase), c.runs) << c.text;
  EXPECT_EQ(StripColorTags("IQ [AB76A0]120[000000]!"), "IQ 120!");
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = Font::Default();
    // Skipping here keeps the test body from running, so the tests can dereference font_ without a
    // check.
    if (!font_) GTEST_SKIP() << "no label font installed (fonts-quicksand, fonts-comfortaa or fonts-dejavu-core)";
  }
  std::shared_ptr<Font> font_;
};

TEST_F(TextLayoutTest, AnchorPlacesTheBlockAroundTheOrigin) {
  struct Case {
    TextAnchor anchor;
    float fx, fy;  // where the origin sits in the block: 0 left/bottom, 1 right/top
  };
  const std::vector<Case> cases = {{TextAnchor::UpperLeft, 0, 1},      {TextAnchor::UpperRight, 1, 1},
                                   {TextAnchor::MiddleCenter, 0.5f, 0.5f}, {TextAnchor::LowerLeft, 0, 0},
                                   {TextAnchor::LowerCenter, 0.5f, 0}, {TextAnchor::MiddleRight, 1, 0.5f}};
  for (const Case& c : cases) {
    TextStyle style;
    style.size = 2;
    style.anchor = c.anchor;
    TextLayout l = LayoutText(*font_, "Level 12", style);
    Vec2 size = l.max - l.min;
    EXPECT_GT(size.x, 4) << static_cast<int>(c.anchor);
    EXPECT_NEAR(size.y, (font_->Ascent() + font_->Descent()) * 2, 1e-4f);
    // The point at fraction fx of the width must land on 0: with fx = 1 the right edge is at 0,
    // with fx = 0.5 the left edge is at minus half the width.
    EXPECT_NEAR(l.min.x + size.x * c.fx, 0, 1e-4f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(l.min.y + size.y * c.fy, 0, 1e-4f) << static_cast<int>(c.anchor);
    // The glyphs lie in the block (the outline reach of the distance field aside).
    for (const GlyphQuad& q : l.quads) {
      EXPECT_GE(q.min.x, l.min.x - 0.3f);
      EXPECT_LE(q.max.x, l.max.x + 0.3f);
    }
  }
}

TEST_F(TextLayoutTest, TagsColourTheGlyphsAndSpacesDrawNothing) {
  TextStyle style;
  style.color = {1, 1, 1, 0.8f};
  TextLayout l = LayoutText(*font_, "a [FF4747]b c", style);
  // Five characters are left once the tag is gone; the two spaces give no quad.
  ASSERT_EQ(l.quads.size(), 3u);
  EXPECT_EQ(l.quads[0].color, style.color);
  EXPECT_EQ(l.quads[1].color, Color::Hex(0xFF4747, 0.8f));
  EXPECT_EQ(l.quads[2].color, Color::Hex(0xFF4747, 0.8f));
  EXPECT_LT(l.quads[0].max.x, l.quads[1].min.x + 0.05f);
}

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndWrapAtSpacesWithinTheWidth) {
  TextStyle style;
  style.size = 1;
  EXPECT_EQ(LayoutText(*font_, "one\ntwo\nthree", style).lineCount, 3);
  // Measured while no width limit is set; 0.6 of it is too narrow for one line but enough for two.
  float oneLine = MeasureText(*font_, "tap the pipe to start", style).x;
  style.maxWidth = oneLine * 0.6f;
  TextLayout wrapped = LayoutText(*font_, "tap the pipe to start", style);
  EXPECT_EQ(wrapped.lineCount, 2);
  EXPECT_LE(wrapped.max.x - wrapped.min.x, style.maxWidth + 1e-4f);
  EXPECT_NEAR(wrapped.max.y - wrapped.min.y, font_->Ascent() + font_->Descent() + font_->LineHeight(), 1e-4f);
  // A word longer than the width overflows instead of being cut.
  style.maxWidth = 0.5f;
  EXPECT_EQ(LayoutText(*font_, "unbreakable", style).lineCount, 1);
}

TEST(Utf8, DecodesAndReplacesInvalidBytes) {
  // C3 A9 gives (3 << 6) + 0x29 = 0xE9, and E2 98 85 gives 0x2000 + 0x600 + 5 = 0x2605.
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x98\x85"), (std::vector<uint32_t>{'a', 0xE9, 0x2605}));
  // FF cannot start a sequence and the last C3 lacks its second byte; each becomes one U+FFFD, and
  // the z between them survives.
  EXPECT_EQ(DecodeUtf8("\xFFz\xC3"), (std::vector<uint32_t>{0xFFFD, 'z', 0xFFFD}));
}

}  // namespace
}  // namespace sluice
