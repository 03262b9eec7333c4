#include "engine/render/width_curve.h"

#include <gtest/gtest.h>

#include <vector>

namespace sluice {
namespace {

std::vector<float> Times(const WidthCurve& c) {
  std::vector<float> t;
  for (auto& k : c.Keys()) t.push_back(k.time);
  return t;
}

// The pulse of an elastic pipe's line adds six keys in an order that is not sorted by time; the
// curve keeps them sorted and returns each key's sorted index.
TEST(WidthCurve, KeysStaySortedAndAddKeyReturnsTheSortedIndex) {
  WidthCurve c;
  EXPECT_EQ(c.AddKey(0, 0.67f), 0);
  EXPECT_EQ(c.AddKey(0.9f, 0.85f), 1);
  EXPECT_EQ(c.AddKey(0.15f, 0.67f), 1);
  EXPECT_EQ(c.AddKey(0.4f, 0.85f), 2);
  EXPECT_EQ(c.AddKey(0.65f, 0.67f), 3);
  EXPECT_EQ(c.AddKey(1, 0.67f), 5);
  EXPECT_EQ(Times(c), (std::vector<float>{0, 0.15f, 0.4f, 0.65f, 0.9f, 1}));
  EXPECT_FLOAT_EQ(c.Evaluate(0.9f), 0.85f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.15f), 0.67f);
}

// A key at a time that already has one is refused (-1) and changes nothing, not even the value:
// the first key at a time wins.
TEST(WidthCurve, AddingAKeyAtAnExistingTimeLeavesTheCurveUnchanged) {
  struct Case {
    const char* name;
    std::vector<WidthKey> adds;
    std::vector<WidthKey> expected;
  };
  const std::vector<Case> cases = {
      {"rest curve adds (1, 0.67) twice", {{0, 0.67f}, {1, 0.67f}, {1, 0.67f}}, {{0, 0.67f}, {1, 0.67f}}},
      {"pulse at phase 0: (0, 0.85) after (0, 0.67)",
       {{0, 0.67f}, {0, 0.85f}, {0.25f, 0.67f}, {0.5f, 0.85f}, {0.75f, 0.67f}, {1, 0.67f}},
       {{0, 0.67f}, {0.25f, 0.67f}, {0.5f, 0.85f}, {0.75f, 0.67f}, {1, 0.67f}}},
      {"pulse at phase 0.25: the wrapped key lands on 1 first",
       {{0, 0.67f}, {0.25f, 0.85f}, {0.5f, 0.67f}, {0.75f, 0.85f}, {1, 0.67f}, {1, 0.5f}},
       {{0, 0.67f}, {0.25f, 0.85f}, {0.5f, 0.67f}, {0.75f, 0.85f}, {1, 0.67f}}},
  };
  for (const Case& k : cases) {
    WidthCurve c;
    int refused = 0;
    for (const WidthKey& key : k.adds) {
      WidthCurve before = c;
      int index = c.AddKey(key.time, key.value);
      if (index < 0) {
        ++refused;
        EXPECT_EQ(c, before) << k.name;
      }
    }
    EXPECT_EQ(refused, 1) << k.name;
    EXPECT_EQ(c.Keys(), k.expected) << k.name;
  }
}

TEST(WidthCurve, EvaluatesFlatTangentHermiteBetweenKeysAndHoldsOutside) {
  WidthCurve c{{0, 0}, {1, 1}, {2, 0.5f}};
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3 at s = 1/4
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 0.75f);
  EXPECT_FLOAT_EQ(c.Evaluate(-3), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(7), 0.5f);
  // Zero tangents: flat at every key, and never beyond the neighbouring keys' values.
  EXPECT_NEAR(c.Evaluate(1 - 1e-3f), 1, 1e-5);
  EXPECT_NEAR(c.Evaluate(1 + 1e-3f), 1, 1e-5);
  for (float t = 0; t <= 2; t += 0.01f) {
    EXPECT_GE(c.Evaluate(t), 0) << t;
    EXPECT_LE(c.Evaluate(t), 1) << t;
  }
  EXPECT_EQ(WidthCurve().Evaluate(0.3f), 0);
  EXPECT_FLOAT_EQ((WidthCurve{{0.4f, 0.7f}}.Evaluate(0.9f)), 0.7f);
}

TEST(WidthCurve, NormalizeRestoresOrderAfterDirectEdits) {
  WidthCurve c;
  c.MutableKeys() = {{1, 0.2f}, {0, 0.5f}, {1, 0.9f}};
  c.Normalize();
  EXPECT_EQ(c.Keys(), (std::vector<WidthKey>{{0, 0.5f}, {1, 0.2f}}));
}

}  // namespace
}  // namespace sluice
