#include "liquid/giot_nuoc.h"

#include "engine/game_object.h"
#include "engine/physics/physics_config.h"
#include "engine/physics/rigidbody.h"

namespace sluice {

void GiotNuoc::Awake() { rigid = Owner().GetComponent<Rigidbody>(); }

void GiotNuoc::SetProperty(const AssetRef<LiquidProperty>& property) {
  currentProperty = property;
  if (!property) return;
  int layer = PhysicsLayers::IndexOf(property->stringName);
  if (layer >= 0) Owner().SetLayer(layer);
  Owner().SetLocalScale(property->scale);
  if (Rigidbody* body = rigid.Get()) body->SetDrag(property->drag);
}

void GiotNuoc::Launch(Vec3 acceleration) {
  Rigidbody* body = rigid.Get();
  if (!body) return;
  body->SetVelocity({0, 0});
  body->SetAngularVelocity(0);
  body->AddAcceleration(acceleration.xy());
}

void GiotNuoc::Fields(FieldTable<GiotNuoc>& t) { t.Field("defaultProperty", &GiotNuoc::defaultProperty); }

SLUICE_REGISTER_COMPONENT(GiotNuoc);

}  // namespace sluice
