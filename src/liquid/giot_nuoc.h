#pragma once
// GiotNuoc: one pooled droplet (its object also carries a Rigidbody and a collider). It carries the
// liquid property in force; spraying resets it to the template's default. The contact conversions
// come with the droplets' own work.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "liquid/liquid_property.h"

namespace sluice {

class Rigidbody;

class GiotNuoc : public Component {
  SLUICE_COMPONENT(GiotNuoc)
 public:
  bool isCheck = false;
  // The property a droplet gets whenever it is sprayed; authored on the droplet template.
  AssetRef<LiquidProperty> defaultProperty;
  AssetRef<LiquidProperty> currentProperty;
  // The droplet's body, looked up on creation.
  Ref<Rigidbody> rigid;

  void Awake() override;
  // currentProperty = property; the object goes on the layer it names, takes its scale, and the body
  // its drag.
  void SetProperty(const AssetRef<LiquidProperty>& property);
  void BackToDefault() { SetProperty(defaultProperty); }
  // Stops the droplet (linear and angular velocity 0) and gives it a mass-independent acceleration
  // (world units / s^2) for the next physics step.
  void Launch(Vec3 acceleration);

  static void Fields(FieldTable<GiotNuoc>& t);
};

}  // namespace sluice
