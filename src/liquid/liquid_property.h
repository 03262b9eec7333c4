#pragma once
// LiquidProperty: an authored data asset per liquid, giving the droplets of that liquid their
// physics layer, size, drag, kind and spray force.

#include <string>

#include "engine/math.h"
#include "engine/reflect.h"
#include "liquid/spray_status.h"

namespace sluice {

class LiquidProperty : public DataAsset {
  SLUICE_ASSET(LiquidProperty)
 public:
  std::string stringName;  // name of the physics layer droplets of this liquid are put on
  Liqid_Type liqid_Type = Liqid_Type::lavie;
  Vec3 scale{1, 1, 1};     // the droplet's local scale
  float drag = 0;          // linear drag of the droplet's body
  float forceMultiplier = 1;

  static void Fields(FieldTable<LiquidProperty>& t) {
    constexpr double kMaxForceMultiplier = 1e4;
    t.Field("stringName", &LiquidProperty::stringName).Field("liqid_Type", &LiquidProperty::liqid_Type)
        .Field("scale", &LiquidProperty::scale).RangeAbove(0, kMaxScale)
        .Field("drag", &LiquidProperty::drag).Range(0, kMaxDrag)
        .Field("forceMultiplier", &LiquidProperty::forceMultiplier).Range(-kMaxForceMultiplier, kMaxForceMultiplier);
  }
};

}  // namespace sluice
