#include "engine/engine_context.h"

#include <algorithm>

#include "engine/world.h"

namespace sluice {

namespace {
// Never destroyed, like the outside context: objects destroyed during static destruction at exit (a
// library or store held by a static) still find the list they remove themselves from.
std::vector<EngineContext*>& Live() {
  static auto* live = new std::vector<EngineContext*>();
  return *live;
}
}  // namespace

EngineContext::EngineContext() { Live().push_back(this); }

EngineContext::~EngineContext() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  while (!records_.empty()) records_.pop_back();
}

EngineContext& EngineContext::Current() {
  if (World* world = World::Current()) return world->Context();
  return Outside();
}

EngineContext& EngineContext::Outside() {
  static auto* outside = new EngineContext();
  return *outside;
}

void EngineContext::ForEach(const std::function<void(EngineContext&)>& fn) {
  // A copy, so that `fn` may make a record (or the outside context) while the walk goes on.
  const std::vector<EngineContext*> live = Live();
  for (EngineContext* c : live) fn(*c);
}

void* EngineContext::Lookup(const char* key) const {
  for (const Record& r : records_)
    if (r.key == key) return r.value.get();
  return nullptr;
}

}  // namespace sluice
