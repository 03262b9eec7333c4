#pragma once
// Inline colour tags in label texts: six hexadecimal digits in square brackets ("[FF4747]") colour
// the text that follows, up to the next tag. Anything else in brackets ("[b]", "[12345]", "[GG0000]")
// is ordinary text. A tag sets red, green and blue; the label's own alpha stays.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace sluice {

struct ColoredRun {
  std::string text;  // UTF-8, tags removed
  Color color;
  bool operator==(const ColoredRun&) const = default;
};

// Splits `text` into runs of one colour each, starting in `base`. Empty runs are left out, so a text
// of only tags gives no run.
std::vector<ColoredRun> ParseColorTags(std::string_view text, Color base);

// The text with every colour tag removed.
std::string StripColorTags(std::string_view text);

}  // namespace sluice
