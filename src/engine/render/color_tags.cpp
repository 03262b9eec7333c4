/*
 * Splits text into coloured runs in one left-to-right pass. Stripping reuses that split and joins
 * the run texts, so both agree on what counts as a tag.
 */
#include "engine/render/color_tags.h"

namespace sluice {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A tag starts at text[i]: fills rgb and returns true.
bool TagAt(std::string_view text, size_t i, unsigned& rgb) {
  if (i + 8 > text.size() || text[i] != '[' || text[i + 7] != ']') return false;
  unsigned v = 0;
  for (size_t k = 1; k <= 6; ++k) {
    int d = HexDigit(text[i + k]);
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  rgb = v;
  return true;
}
}  // namespace

std::vector<ColoredRun> ParseColorTags(std::string_view text, Color base) {
  std::vector<ColoredRun> runs;
  Color current = base;
  std::string pending;
  for (size_t i = 0; i < text.size();) {
    unsigned rgb;
    if (TagAt(text, i, rgb)) {
      if (!pending.empty()) runs.push_back({std::move(pending), current});
      // A moved-from string has unspecified contents, so it must be cleared before reuse.
      pending.clear();
      current = Color::Hex(rgb, base.a);
      i += 8;
      continue;
    }
    // Only one character is consumed, so in "[[FF4747]" the first bracket stays as text and the
    // tag is found at index 1.
    pending += text[i++];
  }
  if (!pending.empty()) runs.push_back({std::move(pending), current});
  return runs;
}

std::string StripColorTags(std::string_view text) {
  std::string out;
  for (auto& r : ParseColorTags(text, Color())) out += r.text;
  return out;
}

}  // namespace sluice
