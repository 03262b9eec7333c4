#pragma once
// A fingerprint of the state a run ends in, for catching nondeterminism: two runs of one scene with
// one seed and one command line must end with the same hash. `sluice sim` reports it as `state`
// (docs/sim.md).
//
// What goes in, in this order: every active Rigidbody (hierarchy order over the loaded scenes) with
// its object's world position (x, y) and its velocity (x, y); every active WaterMouth with its liquid
// set `sprayStatusS` in order; every key of the preference store with its type and value (sorted by
// key). Floats go in by their bits, so -0 and 0 differ and nothing is rounded. The hash is 64-bit
// FNV-1a; it is not a cryptographic hash and says nothing about which part differs.

#include <cstdint>
#include <string>

namespace sluice {

class World;
class PrefStore;

struct StateHash {
  uint64_t value = 0;
  int bodies = 0;     // rigidbodies hashed
  int mouths = 0;     // mouths hashed
  int storeKeys = 0;  // preference keys hashed (0 when `store` is null)

  // `value` as 16 lower-case hex digits.
  std::string Hex() const;
};

// Hashes the state of `world` and `store` (which may be null) as it is now.
StateHash HashState(const World& world, const PrefStore* store);

}  // namespace sluice
