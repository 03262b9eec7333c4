/*
 * Puts a field's numeric limits into words, and holds the one process-wide list of component and
 * asset types, which registrar objects fill and lookups scan by name.
 */
#include "engine/reflect.h"

#include <sstream>

namespace sluice {

namespace {
std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

std::string FieldRange::Describe() const {
  const bool low = min > -std::numeric_limits<double>::infinity();
  const bool high = max < std::numeric_limits<double>::infinity();
  // An open end is left out of the text; with no bounds at all the result is an empty string.
  std::string from = low ? (minExcluded ? "above " : "at least ") + Number(min) : "";
  if (!high) return from;
  if (!low) return "at most " + Number(max);
  return minExcluded ? from + ", up to " + Number(max) : Number(min) + " to " + Number(max);
}

TypeRegistry& TypeRegistry::Get() {
  // Built on the first call, so registrars that run during static initialization find it ready in
  // whatever order they run.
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
