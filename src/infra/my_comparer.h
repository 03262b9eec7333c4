#pragma once
// MyComparer: natural ("logical") string order. Runs of decimal digits compare by numeric value, all
// other characters case-insensitively, so "Level2" sorts before "level10".

#include <string_view>

namespace sluice {

class MyComparer {
 public:
  // Negative when a sorts before b, zero when they are equal in this order, positive otherwise.
  int Compare(std::string_view a, std::string_view b) const;
  bool operator()(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }
};

}  // namespace sluice
