/*
 * Keeps one table of named actions for the whole process and resolves a component and a method
 * name to an entry in it. Registration appends; Invoke and Exists share the same lookup, and
 * InvokeBindings passes a widget's links through Invoke.
 */
#include "engine/ui/ui_action.h"

#include "engine/game_object.h"
#include "engine/log.h"

namespace sluice {

namespace {
struct Entry {
  std::string type, method;
  std::function<bool(Component&)> accepts;
  std::function<void(Component&)> invoke;
};

// A function-local static is built on first use, so registrars that run during static
// initialisation of other source files find it ready.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

// The entry that serves `method` on the target: its own type's first, then a base type's.
const Entry* Find(Component& target, const std::string& method) {
  const std::string type = target.TypeName();
  const Entry* fallback = nullptr;
  for (auto& e : Entries()) {
    if (e.method != method || !e.accepts(target)) continue;
    if (e.type == type) return &e;
    // Among base types the earliest registered entry wins, not the nearest base.
    if (!fallback) fallback = &e;
  }
  return fallback;
}
}  // namespace

void UiActions::Register(std::string typeName, std::string method, std::function<bool(Component&)> accepts,
                         std::function<void(Component&)> invoke) {
  Entries().push_back({std::move(typeName), std::move(method), std::move(accepts), std::move(invoke)});
}

bool UiActions::Invoke(Component& target, const std::string& method) {
  const Entry* e = Find(target, method);
  if (!e) return false;
  e->invoke(target);
  return true;
}

bool UiActions::Exists(Component& target, const std::string& method) { return Find(target, method) != nullptr; }

void InvokeBindings(const std::vector<UiBinding>& bindings, const std::string& owner) {
  // Copy: a handler may change the widget's bindings or destroy it.
  std::vector<UiBinding> copy = bindings;
  for (auto& b : copy) {
    // Resolved only when its turn comes, since an earlier handler may have destroyed this target.
    Component* c = b.target.Get();
    if (!c) continue;
    if (!UiActions::Invoke(*c, b.method))
      Log::Error("'" + owner + "': no action " + c->TypeName() + "." + b.method);
  }
}

}  // namespace sluice
