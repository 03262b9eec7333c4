/*
 * Applies a liquid property to a droplet's layer, scale and drag, and lets contacts change that
 * property. Both kinds of conversion go through SetProperty, so the physical settings follow the
 * new kind. Launch and SetProperty use the body handle that Awake fills.
 */
#include "liquid/giot_nuoc.h"

#include "core/k_game_data.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_config.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"

namespace sluice {

void GiotNuoc::Awake() { rigid = Owner().GetComponent<Rigidbody>(); }

void GiotNuoc::SetProperty(const AssetRef<LiquidProperty>& property) {
  // Stored before the null check: a null property leaves the droplet without a kind, while its
  // layer, scale and drag stay as they were.
  currentProperty = property;
  if (!property) return;
  int layer = PhysicsLayers::IndexOf(property->stringName);
  // A name that matches no layer gives a negative index, and the droplet then stays on its present
  // layer.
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

bool GiotNuoc::Kind(Liqid_Type& kind) const {
  if (!currentProperty) return false;
  kind = currentProperty->liqid_Type;
  return true;
}

void GiotNuoc::OnCollisionEnter(const Collision& collision) {
  // The draw comes before the other checks, so each contact uses one number of the shared
  // generator even when it hit no droplet; moving it would shift later draws.
  if (Random::Range(0.0f, kContactDrawMax) < kContactDrawThreshold) return;
  GiotNuoc* other = collision.gameObject ? collision.gameObject->GetComponent<GiotNuoc>() : nullptr;
  Liqid_Type mine;
  if (!other || !Kind(mine)) return;
  Liqid_Type theirs;
  const bool otherPurple = other->Kind(theirs) && theirs == Liqid_Type::purple;
  // A droplet without a property counts as not purple, so acid converts it too. Acid hitting
  // purple changes nothing, but purple hitting acid makes the other purple.
  if ((mine == Liqid_Type::acid && !otherPurple) || mine == Liqid_Type::purple) other->SetProperty(currentProperty);
}

void GiotNuoc::OnParticleCollision(GameObject& emitter) {
  Liqid_Type mine;
  if (emitter.Name() != kPoisoningSmoke || !Kind(mine) || mine != Liqid_Type::lavie) return;
  // Without a poison property the droplet keeps its own rather than losing its kind.
  if (KGameData* data = KGameData::Instance.Get(); data && data->poisonProperty) SetProperty(data->poisonProperty);
}

void GiotNuoc::OnTriggerEnter(Collider& other) {
  if (other.Owner().Tag() == kGoBackTag) Owner().SetActive(false);
}

void GiotNuoc::Fields(FieldTable<GiotNuoc>& t) { t.Field("defaultProperty", &GiotNuoc::defaultProperty); }

SLUICE_REGISTER_COMPONENT(GiotNuoc);

}  // namespace sluice
