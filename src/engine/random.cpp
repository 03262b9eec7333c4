#include "engine/random.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace sluice {
namespace {

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t EntropySeed() {
  uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) << 1;
  try {
    std::random_device device;
    seed ^= (static_cast<uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No entropy source: the clocks are enough for an unseeded run.
  }
  return seed;
}

}  // namespace

void Rng::Seed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  for (uint64_t& word : s_) word = SplitMix64(x);
}

uint64_t Rng::Next() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Rng::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // Outputs below 2^64 mod span would make the low values slightly more likely: draw again.
  const uint64_t threshold = (0 - span) % span;
  uint64_t x;
  do x = Next();
  while (x < threshold);
  return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(x % span));
}

float Rng::UnitFromBits(uint64_t bits) {
  // Division (not multiplication by the reciprocal) so that the largest k gives exactly 1.
  return static_cast<float>(bits >> 40) / 16777215.0f;
}

float Rng::Value() { return UnitFromBits(Next()); }

float Rng::Range(float lo, float hi) {
  const double t = Value();
  // In double so that hi - lo cannot overflow; the clamp keeps rounding from stepping past an end.
  const float r = static_cast<float>(lo + (static_cast<double>(hi) - lo) * t);
  return std::clamp(r, std::min(lo, hi), std::max(lo, hi));
}

namespace Random {

Rng& Shared() {
  static Rng shared(EntropySeed());
  return shared;
}

void Seed(uint64_t seed) { Shared().Seed(seed); }
uint64_t SeedValue() { return Shared().SeedValue(); }
int Range(int lo, int hi) { return Shared().Range(lo, hi); }
float Range(float lo, float hi) { return Shared().Range(lo, hi); }
float Value() { return Shared().Value(); }

}  // namespace Random
}  // namespace sluice
