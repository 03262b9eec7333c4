/*
 * Folds the world's rigidbodies, its water mouths and an optional preference store into one
 * running 64-bit value, then adds that value and the three counts to the simulation report.
 * HashState feeds a single Fnv object from start to end, so the order of the calls is part of the
 * result: moving, adding or dropping one changes the hash of an unchanged state. The section
 * object at the bottom calls HashState with the run's world and the current store.
 */
#include "app/state_hash.h"

#include <cstdio>
#include <cstring>

#include "app/sim_report.h"
#include "engine/physics/rigidbody.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/water_mouth.h"

namespace sluice {
namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

class Fnv {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The xor comes before the multiplication, as FNV-1a requires; the unsigned product wraps
    // modulo 2^64.
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * kFnvPrime;
  }
  // Takes eight bytes as they lie in memory, so the hash depends on the machine's byte order.
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  void Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  // Length first, so that two texts cannot run into each other.
  void Text(const std::string& s) {
    Int(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = kFnvOffset;
};

}  // namespace

std::string StateHash::Hex() const {
  // Sixteen digits and the terminating zero.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
  return buf;
}

StateHash HashState(const World& world, const PrefStore* store) {
  StateHash out;
  Fnv h;
  // Each part starts with its count, so a body that went missing cannot pass for a mouth.
  std::vector<Rigidbody*> bodies = world.FindObjectsOfType<Rigidbody>();
  h.Int(static_cast<int64_t>(bodies.size()));
  for (Rigidbody* body : bodies) {
    Vec3 p = body->Owner().Position();
    Vec2 v = body->Velocity();
    h.Float(p.x);
    h.Float(p.y);
    h.Float(v.x);
    h.Float(v.y);
  }
  std::vector<WaterMouth*> mouths = world.FindObjectsOfType<WaterMouth>();
  h.Int(static_cast<int64_t>(mouths.size()));
  for (WaterMouth* mouth : mouths) {
    h.Int(static_cast<int64_t>(mouth->sprayStatusS.size()));
    for (SprayStatus s : mouth->sprayStatusS) h.Int(static_cast<int64_t>(s));
  }
  std::vector<PrefEntry> entries = store ? store->Entries() : std::vector<PrefEntry>{};
  h.Int(static_cast<int64_t>(entries.size()));
  for (const PrefEntry& e : entries) {
    h.Text(e.key);
    h.Int(static_cast<int64_t>(e.type));
    // The type goes in first, so an integer and a float cannot be confused by their bytes alone.
    if (e.type == PrefType::Int) h.Int(e.intValue);
    else h.Float(e.floatValue);
  }
  out.value = h.Value();
  out.bodies = static_cast<int>(bodies.size());
  out.mouths = static_cast<int>(mouths.size());
  out.storeKeys = static_cast<int>(entries.size());
  return out;
}

namespace {

SimReportSection section{"state", [](const SimRun& run, JsonValue& report) {
  StateHash s = HashState(run.world, PrefStore::Current());
  JsonValue state = JsonValue::Object();
  state["hash"] = s.Hex();
  state["bodies"] = s.bodies;
  state["mouths"] = s.mouths;
  state["storeKeys"] = s.storeKeys;
  report["state"] = std::move(state);
}};

}  // namespace
}  // namespace sluice
