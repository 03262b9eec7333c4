/*
 * Stores keys sorted by time and blends smoothly between neighbours. AddKey keeps the order and
 * Normalize restores it after direct edits; the binary searches in AddKey and Evaluate rely on it.
 */
#include "engine/render/width_curve.h"

#include <algorithm>

namespace sluice {

WidthCurve::WidthCurve(std::initializer_list<WidthKey> keys) {
  for (const WidthKey& k : keys) AddKey(k.time, k.value);
}

WidthCurve WidthCurve::Constant(float value) { return WidthCurve{{0, value}, {1, value}}; }

int WidthCurve::AddKey(float time, float value) {
  // The first key not earlier than time is both the only possible duplicate and the place to
  // insert.
  auto it = std::lower_bound(keys_.begin(), keys_.end(), time,
                             [](const WidthKey& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == time) return -1;
  it = keys_.insert(it, WidthKey{time, value});
  return static_cast<int>(it - keys_.begin());
}

float WidthCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The returns above leave time strictly between the first and last keys, so hi has a predecessor
  // and the divisor is positive.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const WidthKey& k) { return t < k.time; });
  auto lo = hi - 1;
  float s = (time - lo->time) / (hi->time - lo->time);
  // At s = 0.25 this is 0.15625, so going from 0 to 2 gives 0.3125.
  float h = s * s * (3 - 2 * s);
  return lo->value + (hi->value - lo->value) * h;
}

float WidthCurve::MaxValue() const {
  float m = 0;
  // Seeded from the first key, so an all-negative curve does not report 0.
  for (size_t i = 0; i < keys_.size(); ++i) m = i == 0 ? keys_[i].value : std::max(m, keys_[i].value);
  return m;
}

void WidthCurve::Normalize() {
  // The sort must be stable: unique keeps the first of equal times, which is then the first one
  // listed.
  std::stable_sort(keys_.begin(), keys_.end(), [](const WidthKey& a, const WidthKey& b) { return a.time < b.time; });
  keys_.erase(std::unique(keys_.begin(), keys_.end(), [](const WidthKey& a, const WidthKey& b) { return a.time == b.time; }),
              keys_.end());
}

}  // namespace sluice
