#pragma once
// GiotNuoc: one pooled droplet (its object also carries a Rigidbody and a collider). It carries the
// liquid property in force; spraying resets it to the template's default. In flight droplets convert
// each other (acid and purple spread), smoke particles turn plain droplets into poison, and a
// "GoBack" volume takes a droplet out of play.

#include <string_view>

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
  // A contact converts the other droplet when a draw from [0, kContactDrawMax] is at least
  // kContactDrawThreshold: 40 percent of contacts.
  static constexpr float kContactDrawMax = 10.0f;
  static constexpr float kContactDrawThreshold = 6.0f;
  // The smoke effect whose particles turn plain droplets into poison.
  static constexpr std::string_view kPoisoningSmoke = "FX_Smoke_Spray_Acid2";
  // Volumes with this tag deactivate the droplets that enter them.
  static constexpr std::string_view kGoBackTag = "GoBack";

  bool isCheck = false;  // read by nothing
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
  // The kind of currentProperty; false when the droplet has no property.
  bool Kind(Liqid_Type& kind) const;

  // Another collider touched: one draw from the shared generator; on 40 percent of contacts an acid
  // droplet converts the droplet it hit unless that one is purple, and a purple droplet converts any.
  void OnCollisionEnter(const Collision& collision) override;
  // A particle of `emitter` hit: a lavie droplet hit by the poisoning smoke takes the game data's
  // poisonProperty.
  void OnParticleCollision(GameObject& emitter) override;
  // Entering a volume tagged "GoBack" deactivates the droplet.
  void OnTriggerEnter(Collider& other) override;

  static void Fields(FieldTable<GiotNuoc>& t);
};

}  // namespace sluice
