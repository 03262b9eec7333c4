/*
 * Changes the liquid of a tank with a timed effect. SetType stores the new type at once and starts
 * a sequence; the visible look and the outlet mouth follow only when that sequence reaches
 * GenerateMouth. Between the two moments, type already names the new liquid while the mouth still
 * has its earlier start status.
 */
#include "liquid/liquid_tank.h"

#include "core/map.h"
#include "engine/game_object.h"
#include "engine/render/particle_effect.h"
#include "engine/ui/tweens.h"
#include "liquid/water_mouth.h"
#include "pipes/gameplay_controller.h"

namespace sluice {

const char* DisplayName(SprayStatus status) {
  switch (status) {
    case SprayStatus::lavie: return "Lavie";
    case SprayStatus::acid: return "Acid";
    case SprayStatus::smoke: return "Smoke";
    case SprayStatus::pruple: return "Purple";
    case SprayStatus::poison: return "Poison";
    default: return "None";
  }
}

Map* LiquidTank::parentMap() const { return Owner().GetComponentInParent<Map>(true); }

void LiquidTank::Start() {
  if (GameObject* fx = Fx_transform.Get()) fx->SetActive(false);
}

void LiquidTank::SetType(SprayStatus t) {
  // Setting the current type again does nothing: no input block, no effect, no new sequence.
  if (t == type) return;
  if (GameplayController* input = GameplayController::Instance()) input->DelayCanControl(kInputBlockSeconds);
  type = t;
  Color tint;
  switch (t) {
    case SprayStatus::lavie: tint = colorLavie; break;
    case SprayStatus::acid: tint = colorAcid; break;
    case SprayStatus::smoke: tint = colorSmoke; break;
    case SprayStatus::pruple: tint = colorPurple; break;
    case SprayStatus::poison: tint = colorPoison; break;
    // A type without a colour shows no look, unless a look object is itself named "None". It
    // starts no sequence, so the mouth is not updated, yet the input delay above still applies.
    default: RenderType("None"); return;
  }
  // Alpha is forced to 1, so an authored colour with zero alpha still gives an opaque tint.
  PlayTransformFx(kTransformSeconds, Color(tint.r, tint.g, tint.b, 1.0f));
}

void LiquidTank::GenerateMouth() {
  // Reads type when it runs, not when the change was requested, so if SetType is called again
  // during the wait, the latest liquid appears.
  RenderType(DisplayName(type));
  if (WaterMouth* outlet = mouth.Get()) {
    outlet->startStatus = type;
    outlet->isStartMouth = true;
  }
}

void LiquidTank::RenderType(const std::string& name) {
  // Looks are matched by object name, case included, so each object must be named exactly as
  // DisplayName spells it, for example "Purple" for the pruple status. A look with another name is
  // switched off.
  for (const Ref<GameObject>* look : {&r_Lavie, &r_Acid, &r_Smoke, &r_Poison, &r_Purple})
    if (GameObject* o = look->Get()) o->SetActive(o->Name() == name);
}

void LiquidTank::PlayTransformFx(float time, Color color) {
  if (GameObject* fx = Fx_transform.Get()) {
    ParticleEffect* particles = fx->GetComponentInChildren<ParticleEffect>(true);
    // The colour is set before activation because particles already emitted would keep the earlier
    // start colour.
    if (particles) particles->SetStartColor(color);
    fx->SetActive(true);
    // Activation plays an effect that plays on awake only the first time.
    if (particles && !particles->IsPlaying()) particles->Play();
  }
  // Runs even without an effect object, since the sequence is also what updates the look and the
  // mouth.
  StartSequence(IePlayTransformFX(time));
}

Sequence LiquidTank::IePlayTransformFX(float time) {
  if (GameObject* fx = Fx_transform.Get())
    if (TweenPosition* tween = fx->GetComponent<TweenPosition>()) {
      tween->duration = time;
      tween->ResetToBeginning();
      tween->PlayForward();
    }
  co_await Wait::Seconds(time * kRegenerateAt);
  GenerateMouth();
  // Counted from the start, the effect object is switched off after kEffectLinger + 2 * time *
  // kRegenerateAt seconds.
  co_await Wait::Seconds(kEffectLinger + time * kRegenerateAt);
  // The handle is read again after the waits because the object may have been destroyed in the
  // meantime.
  if (GameObject* fx = Fx_transform.Get()) fx->SetActive(false);
}

void LiquidTank::Fields(FieldTable<LiquidTank>& t) {
  t.Field("type", &LiquidTank::type).Field("r_Lavie", &LiquidTank::r_Lavie).Field("r_Smoke", &LiquidTank::r_Smoke)
      .Field("r_Acid", &LiquidTank::r_Acid).Field("r_Poison", &LiquidTank::r_Poison)
      .Field("r_Purple", &LiquidTank::r_Purple).Field("mouth", &LiquidTank::mouth)
      .Field("Fx_transform", &LiquidTank::Fx_transform).Field("colorLavie", &LiquidTank::colorLavie)
      .Field("colorSmoke", &LiquidTank::colorSmoke).Field("colorAcid", &LiquidTank::colorAcid)
      .Field("colorPoison", &LiquidTank::colorPoison).Field("colorPurple", &LiquidTank::colorPurple);
}

SLUICE_REGISTER_COMPONENT(LiquidTank);

}  // namespace sluice
