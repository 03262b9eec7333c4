#pragma once
// ReferenceData: the level catalogue. Entry n - 1 of stringOfMaps is the resource name of the
// template of level n.

#include <string>
#include <vector>

#include "engine/reflect.h"

namespace sluice {

class ReferenceData : public DataAsset {
  SLUICE_ASSET(ReferenceData)
 public:
  std::vector<std::string> stringOfMaps;

  // Number of catalogued levels.
  int LevelCount() const { return static_cast<int>(stringOfMaps.size()); }
  // The template name of level `mapOrder` (1-based), or nullptr when the catalogue has no such level.
  const std::string* TemplateNameOf(int mapOrder) const {
    if (mapOrder < 1 || mapOrder > LevelCount()) return nullptr;
    return &stringOfMaps[static_cast<size_t>(mapOrder - 1)];
  }

  static void Fields(FieldTable<ReferenceData>& t) { t.Field("stringOfMaps", &ReferenceData::stringOfMaps); }
};

}  // namespace sluice
