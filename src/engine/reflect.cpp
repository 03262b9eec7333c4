#include "engine/reflect.h"

namespace sluice {

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(ComponentType t) { components_.push_back(std::move(t)); }
void TypeRegistry::Add(AssetType t) { assets_.push_back(std::move(t)); }

const ComponentType* TypeRegistry::FindComponent(const std::string& name) const {
  for (auto& c : components_)
    if (c.name == name) return &c;
  return nullptr;
}

const AssetType* TypeRegistry::FindAsset(const std::string& name) const {
  for (auto& a : assets_)
    if (a.name == name) return &a;
  return nullptr;
}

}  // namespace sluice
