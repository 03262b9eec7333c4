/*
 * Checks the seeded generator Rng and the shared Random functions, which draw the same values as
 * an Rng with the same seed. Some tests pin exact outputs, so a change in the algorithm or in how
 * raw bits become ints and floats shows up at once. Others check the bounds: an int range leaves
 * out its upper end, while a float range may reach both. Seeds are fixed throughout, so even the
 * statistical tests give the same result on each run.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace sluice {
namespace {

TEST(Random, SameSeedSameDraws) {
  Rng a(99), b(99);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000)) << "draw " << i;
    ASSERT_EQ(a.Range(-3.0f, 8.5f), b.Range(-3.0f, 8.5f)) << "draw " << i;
  }
  a.Seed(5);
  b.Seed(6);
  EXPECT_NE(a.Next(), b.Next());
}

// The raw outputs are those of the published xoshiro256** seeded through splitmix64: a seed means the
// same numbers on every platform and with every standard library.
TEST(Random, KnownSequenceForASeed) {
  Rng r(42);
  EXPECT_EQ(r.Next(), 0x15780b2e0c2ec716ull);
  EXPECT_EQ(r.Next(), 0x6104d9866d113a7eull);
  EXPECT_EQ(r.Next(), 0xae17533239e499a1ull);
  EXPECT_EQ(r.Next(), 0xecb8ad4703b360a1ull);

  // These lists pin the step from raw bits to a range. A different mapping would fail here even if
  // the raw outputs above still matched.
  Rng ints(12345);
  std::vector<int> got;
  for (int i = 0; i < 12; ++i) got.push_back(ints.Range(0, 100));
  EXPECT_EQ(got, (std::vector<int>{83, 98, 56, 95, 44, 96, 9, 10, 14, 81, 58, 76}));

  Rng negative(7);
  got.clear();
  for (int i = 0; i < 12; ++i) got.push_back(negative.Range(-5, 5));
  EXPECT_EQ(got, (std::vector<int>{-1, -1, 3, -1, -1, -4, 1, 1, 3, 4, -2, 1}));

  Rng floats(2024);
  EXPECT_EQ(floats.Value(), 936049.0f / 16777215.0f);
  EXPECT_EQ(floats.Value(), 13121523.0f / 16777215.0f);
  EXPECT_EQ(floats.Value(), 1208881.0f / 16777215.0f);
}

TEST(Random, IntRangeExcludesUpperBound) {
  Rng r(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(10, 21);
    ASSERT_GE(v, 10);
    ASSERT_LT(v, 21);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 11u) << "every value from 10 to 20 turns up";
  for (int i = 0; i < 200; ++i) ASSERT_EQ(r.Range(0, 1), 0);
}

TEST(Random, IntRangeIsEvenlySpread) {
  Rng r(3);
  std::vector<int> counts(6);
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) ++counts[r.Range(0, 6)];
  // Each count should be near 10000 with a standard deviation of about 91, so a margin of 500
  // catches a skewed mapping without being tight.
  for (int c : counts) EXPECT_NEAR(c, draws / 6, 500);
}

TEST(Random, EmptyOrReversedIntRangeReturnsLowWithoutDrawing) {
  Rng r(8), untouched(8);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 3), 5);
  EXPECT_EQ(r.Range(-1, -7), -1);
  // Matching a generator that never drew proves that the three calls used up no state.
  EXPECT_EQ(r.Next(), untouched.Next());
}

TEST(Random, IntRangeAcrossTheWholeIntSpan) {
  Rng r(11);
  // The width of this span is 2^32 - 1, which does not fit an int, so the range has to be computed
  // in a wider or unsigned type.
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  bool negative = false, positive = false;
  for (int i = 0; i < 200; ++i) {
    int v = r.Range(lo, hi);
    ASSERT_LT(v, hi);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, UnitIncludesBothEnds) {
  EXPECT_EQ(Rng::UnitFromBits(0), 0.0f);
  EXPECT_EQ(Rng::UnitFromBits(0x000000FFFFFFFFFFull), 0.0f) << "only the top 24 bits count";
  EXPECT_EQ(Rng::UnitFromBits(~0ull), 1.0f);
  EXPECT_EQ(Rng::UnitFromBits(1ull << 63), 8388608.0f / 16777215.0f);
  // Taking away 1 << 40 lowers the top 24 bits by one, giving 16777214 / 16777215, just under 1.
  EXPECT_LT(Rng::UnitFromBits(~0ull - (1ull << 40)), 1.0f);
}

TEST(Random, FloatRangeStaysWithinBothEnds) {
  Rng r(4);
  float least = 1e9f, most = -1e9f;
  for (int i = 0; i < 20000; ++i) {
    float v = r.Range(0.1f, 0.7f);
    ASSERT_GE(v, 0.1f);
    ASSERT_LE(v, 0.7f);
    least = std::min(least, v);
    most = std::max(most, v);
    float u = r.Value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_LT(least, 0.11f);
  EXPECT_GT(most, 0.69f);
}

TEST(Random, FloatRangeEdgeCases) {
  Rng r(6);
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
  for (int i = 0; i < 1000; ++i) {
    // Reversed float ends still give a value between them, unlike the int overload, which returns
    // its first argument.
    float v = r.Range(3.0f, -1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 3.0f);
    // The difference of these ends overflows to infinity, so a plain low + (high - low) x unit
    // would not stay finite.
    float w = r.Range(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    ASSERT_TRUE(std::isfinite(w));
  }
}

TEST(Random, StateRoundTrips) {
  Rng r(77);
  r.Next();
  Rng::State saved = r.GetState();
  uint64_t a = r.Next(), b = r.Next();
  r.SetState(saved);
  EXPECT_EQ(r.Next(), a);
  EXPECT_EQ(r.Next(), b);
  EXPECT_EQ(r.SeedValue(), 77u);
}

TEST(Random, SharedGeneratorIsSeedable) {
  Random::Seed(314);
  EXPECT_EQ(Random::SeedValue(), 314u);
  std::vector<float> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random::Range(0.0f, 10.0f) + static_cast<float>(Random::Range(0, 9)));
  Random::Seed(314);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(first[i], Random::Range(0.0f, 10.0f) + static_cast<float>(Random::Range(0, 9)));
  Rng same(314);
  // The draws above moved the shared state on, so it needs seeding again before it can match a new
  // Rng.
  Random::Seed(314);
  EXPECT_EQ(Random::Value(), same.Value());
  EXPECT_EQ(&Random::Shared(), &Random::Shared());
}

}  // namespace
}  // namespace sluice
