/*
 * Keeps one list of enabled renderables per world, which the renderer walks each frame. OnEnable
 * adds the object and OnDisable removes it in constant time, using the slot each object remembers;
 * a slot of -1 means not listed, which makes repeated calls harmless.
 */
#include "engine/render/renderable.h"

#include <unordered_map>

#include "engine/game_object.h"
#include "engine/world.h"

namespace sluice {

namespace {
struct Registry {
  std::unordered_map<uint64_t, std::vector<Renderable*>> byWorld;  // keyed by World::Serial()
  uint64_t nextSequence = 1;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

void Renderable::OnEnable() {
  if (slot_ >= 0) return;
  Registry& r = Reg();
  // Remembered so that OnDisable, also run by the destructor, can find the list without asking for
  // the world.
  worldSerial_ = GetWorld().Serial();
  auto& list = r.byWorld[worldSerial_];
  slot_ = static_cast<int>(list.size());
  list.push_back(this);
  sequence_ = r.nextSequence++;
}

void Renderable::OnDisable() {
  if (slot_ < 0) return;
  Registry& r = Reg();
  auto it = r.byWorld.find(worldSerial_);
  if (it != r.byWorld.end()) {
    auto& list = it->second;
    size_t i = static_cast<size_t>(slot_);
    if (i < list.size() && list[i] == this) {
      // The last entry fills the gap: removing A from [A, B, C] leaves [C, B], and C's slot
      // becomes 0.
      list[i] = list.back();
      list[i]->slot_ = slot_;
      list.pop_back();
    }
    if (list.empty()) r.byWorld.erase(it);
  }
  slot_ = -1;
}

Renderable::~Renderable() { OnDisable(); }

// Returns the live list, so renderables must not be enabled or disabled while a caller iterates
// over it.
const std::vector<Renderable*>& Renderable::ActiveIn(const World& world) {
  static const std::vector<Renderable*> none;
  auto& m = Reg().byWorld;
  auto it = m.find(world.Serial());
  return it == m.end() ? none : it->second;
}

void Renderable::WorldAffine(float m[6], float& z) const {
  const GameObject& o = Owner();
  // Transforming three points and subtracting captures rotation and scale together. An object at
  // (5, 2), scaled by 2 and turned a quarter counter-clockwise, gives {0, 2, -2, 0, 5, 2}.
  Vec3 origin = o.TransformPoint({0, 0, 0});
  Vec3 ax = o.TransformPoint({1, 0, 0}) - origin;
  Vec3 ay = o.TransformPoint({0, 1, 0}) - origin;
  m[0] = ax.x;
  m[1] = ax.y;
  m[2] = ay.x;
  m[3] = ay.y;
  m[4] = origin.x;
  m[5] = origin.y;
  z = origin.z;
}

}  // namespace sluice
