#pragma once
// WidthCurve: a curve of keys (time, value) with flat (zero) tangents, as line renderers use for their
// width along the line (time 0 at the first point, 1 at the last) and particle effects for their size
// over life.
//
// Between two neighbouring keys the value follows a cubic Hermite segment with zero tangents
// (v0 + (v1 - v0) * (3s^2 - 2s^3)); before the first key it holds the first value, after the last key
// the last value. An empty curve evaluates to 0.

#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"

namespace sluice {

struct WidthKey {
  float time = 0;
  float value = 0;
  bool operator==(const WidthKey&) const = default;

  static void Fields(FieldTable<WidthKey>& t) { t.Field("time", &WidthKey::time).Field("value", &WidthKey::value); }
};

class WidthCurve {
 public:
  WidthCurve() = default;
  // A curve of the given keys, added in order with AddKey (so duplicates of a time are dropped).
  WidthCurve(std::initializer_list<WidthKey> keys);
  // One key at time 0 and one at time 1, both of `value`.
  static WidthCurve Constant(float value);

  // Inserts a key, keeping the keys sorted by time. Returns the new key's index, or -1 and leaves the
  // curve unchanged when a key at exactly this time already exists.
  int AddKey(float time, float value);
  void Clear() { keys_.clear(); }

  // The curve's value at `time` (any time; see the class comment for outside the keys).
  float Evaluate(float time) const;

  // Keys in ascending time order, no two at the same time.
  const std::vector<WidthKey>& Keys() const { return keys_; }
  size_t KeyCount() const { return keys_.size(); }
  // Largest value of any key (0 for an empty curve); zero tangents never overshoot the keys.
  float MaxValue() const;

  // Restores the ordering invariant after the keys were set directly (documents): sorts by time and
  // keeps the first key of any repeated time.
  void Normalize();
  // The key list itself, for documents and inspectors; call Normalize after editing it.
  std::vector<WidthKey>& MutableKeys() { return keys_; }

  bool operator==(const WidthCurve&) const = default;

  // Documents write {"keys": [{"time": 0, "value": 0.67}, ...]}; owners call Normalize after loading.
  static void Fields(FieldTable<WidthCurve>& t) { t.Field("keys", &WidthCurve::keys_); }

 private:
  std::vector<WidthKey> keys_;
};

}  // namespace sluice
