/*
 * Turns a tagged UTF-8 string into coloured glyph quads placed around an anchor at the origin.
 * LayoutText splits the text into colour runs, decodes them into one flat character list, and has
 * BreakLines cut that list into lines. Measuring and wrapping work in em; the results are
 * multiplied by the style's size only when the block and quads are placed. Nothing is kept between
 * calls, so callers that need the result often should hold on to it.
 */
#include "engine/render/text_layout.h"

#include "engine/render/color_tags.h"

namespace sluice {

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
    // stray continuation byte such as 0x80 matches no case and gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the string is treated like a bad lead byte. One byte is
    // consumed, so the loop still advances.
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask strips the length bits. For C3 A9 it is 0x1F, leaving 3; then (3 << 6) | 0x29 gives
    // 0xE9.
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3
      // 41 gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

namespace {
struct Char {
  uint32_t cp;
  Color color;
};

// Width in em from this character to the next, kerning included. The last character of a line has
// no kerning partner.
float Advance(const Font& f, const std::vector<Char>& line, size_t i) {
  float a = f.Find(line[i].cp).advance;
  if (i + 1 < line.size()) a += f.Kerning(line[i].cp, line[i + 1].cp);
  return a;
}

float LineWidth(const Font& f, const std::vector<Char>& line) {
  float w = 0;
  for (size_t i = 0; i < line.size(); ++i) w += Advance(f, line, i);
  return w;
}

// Splits at '\n' and, with a width limit (em), at the last space that keeps a line within it.
std::vector<std::vector<Char>> BreakLines(const Font& f, const std::vector<Char>& chars, float maxWidth) {
  // Starting with one line means empty text still counts as one line and has a height.
  std::vector<std::vector<Char>> lines(1);
  for (const Char& c : chars) {
    if (c.cp == '\n') {
      lines.emplace_back();
      continue;
    }
    lines.back().push_back(c);
    // A space never causes a wrap; it may hang past the limit, and the trim at the end removes it.
    if (maxWidth <= 0 || c.cp == ' ') continue;
    std::vector<Char>& line = lines.back();
    if (LineWidth(f, line) <= maxWidth) continue;
    size_t space = line.size();
    for (size_t i = line.size(); i-- > 0;)
      if (line[i].cp == ' ') { space = i; break; }
    if (space == line.size()) continue;  // one long word: it overflows rather than splits
    // The unfinished word moves to a new line and the space itself is dropped: when the 'd' of "ab
    // cd" overflows, space is 2, leaving "ab" and "cd".
    std::vector<Char> rest(line.begin() + static_cast<long>(space) + 1, line.end());
    line.resize(space);
    lines.push_back(std::move(rest));
  }
  // Trailing spaces would otherwise count in the line width and shift centred and right-aligned
  // lines.
  for (auto& line : lines)
    while (!line.empty() && line.back().cp == ' ') line.pop_back();
  return lines;
}
}  // namespace

TextLayout LayoutText(const Font& font, std::string_view text, const TextStyle& style) {
  TextLayout out;
  std::vector<Char> chars;
  // A carriage return becomes a space, so in "\r\n" it ends up trailing and is trimmed.
  for (const ColoredRun& run : ParseColorTags(text, style.color))
    for (uint32_t cp : DecodeUtf8(run.text)) chars.push_back({cp == '\r' ? ' ' : cp, run.color});
  const float size = style.size;
  // Font metrics are in em, so the limit is converted too: 3 units at size 0.5 is 6 em. A size of
  // zero or less turns wrapping off instead of dividing by it.
  const float maxWidthEm = size > 0 ? style.maxWidth / size : 0;
  auto lines = BreakLines(font, chars, maxWidthEm);
  out.lineCount = static_cast<int>(lines.size());

  const float step = font.LineHeight() * style.lineSpacing;
  const float height = (font.Ascent() + font.Descent() + step * (out.lineCount - 1)) * size;
  std::vector<float> widths;
  float blockWidth = 0;
  for (auto& line : lines) {
    widths.push_back(LineWidth(font, line) * size);
    blockWidth = std::max(blockWidth, widths.back());
  }
  // Relies on TextAnchor being declared row by row, three to a row: LowerCenter is 7, giving
  // column 1 and row 2.
  const int column = static_cast<int>(style.anchor) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(style.anchor) / 3;     // 0 upper, 1 middle, 2 lower
  // With y up, an upper anchor puts the top at 0 and the block hangs below it; a lower anchor
  // raises the top by the full height so the bottom sits at 0.
  const float top = row == 0 ? 0 : row == 1 ? height * 0.5f : height;
  const float blockLeft = column == 0 ? 0 : column == 1 ? -blockWidth * 0.5f : -blockWidth;
  out.min = {blockLeft, top - height};
  out.max = {blockLeft + blockWidth, top};

  for (size_t l = 0; l < lines.size(); ++l) {
    const auto& line = lines[l];
    // Each line is aligned by its own width, not the block's.
    float x = column == 0 ? 0 : column == 1 ? -widths[l] * 0.5f : -widths[l];
    const float baseline = top - (font.Ascent() + step * static_cast<float>(l)) * size;
    for (size_t i = 0; i < line.size(); ++i) {
      const Glyph& g = font.Find(line[i].cp);
      // Glyphs without a picture produce no quad but still advance the pen below.
      if (g.visible) {
        GlyphQuad q;
        q.min = {x + g.x0 * size, baseline + g.y0 * size};
        q.max = {x + g.x1 * size, baseline + g.y1 * size};
        q.u0 = g.u0;
        q.v0 = g.v0;
        q.u1 = g.u1;
        q.v1 = g.v1;
        q.color = line[i].color;
        out.quads.push_back(q);
      }
      x += Advance(font, line, i) * size;
    }
  }
  return out;
}

// Runs a complete layout and keeps only the size of its box, so it costs as much as LayoutText.
Vec2 MeasureText(const Font& font, std::string_view text, const TextStyle& style) {
  TextLayout l = LayoutText(font, text, style);
  return l.max - l.min;
}

}  // namespace sluice
