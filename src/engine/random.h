#pragma once
// Random numbers. The game draws from one shared generator (the `Random` functions), seeded with
// `--seed` to make a run repeatable; `Rng` is the same generator as a value, for code and tests that
// want a stream of their own.
//
// The generator is xoshiro256** seeded through splitmix64, and every draw is made from its 64-bit
// outputs with integer arithmetic and one correctly rounded division, so a seed gives the same numbers
// on every platform and standard library (unlike std::uniform_*_distribution).

#include <array>
#include <cstdint>

namespace sluice {

class Rng {
 public:
  // The full state; any value but all zeros is valid (Seed never produces all zeros).
  using State = std::array<uint64_t, 4>;

  // Seeded with 0.
  Rng() { Seed(0); }
  explicit Rng(uint64_t seed) { Seed(seed); }

  // Restarts the stream: the same seed gives the same draws from here on.
  void Seed(uint64_t seed);
  // The seed last given to Seed.
  uint64_t SeedValue() const { return seed_; }

  // The next raw 64-bit output.
  uint64_t Next();

  // An integer in [lo, hi): hi itself is never drawn, every value below it equally often.
  // Returns lo, drawing nothing, when hi <= lo.
  int Range(int lo, int hi);
  // A float between lo and hi with both ends included (when hi < lo, between hi and lo).
  float Range(float lo, float hi);
  // A float in [0, 1], both ends included, in 2^24 equal steps.
  float Value();

  // The float in [0, 1] that Value() makes of a raw output: its top 24 bits k give k / (2^24 - 1).
  static float UnitFromBits(uint64_t bits);

  State GetState() const { return s_; }
  void SetState(const State& state) { s_ = state; }

 private:
  State s_{};
  uint64_t seed_ = 0;
};

// The shared generator. Main thread only. Until Seed is called it is seeded from the clock and the
// system's entropy source, so an unseeded run differs from the last one; SeedValue() tells the seed.
namespace Random {
Rng& Shared();
void Seed(uint64_t seed);
uint64_t SeedValue();
// As Rng::Range: hi excluded, lo when hi <= lo.
int Range(int lo, int hi);
// As Rng::Range: both ends included.
float Range(float lo, float hi);
// In [0, 1], both ends included.
float Value();
}  // namespace Random

}  // namespace sluice
