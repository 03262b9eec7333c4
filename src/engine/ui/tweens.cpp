/*
 * Maps the eased factor to an alpha, a scale or a position on the owning object.
 */
#include "engine/ui/tweens.h"

#include "engine/game_object.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_alpha.h"

namespace sluice {

UiAlphaTarget* TweenAlpha::Target() const {
  // A Panel takes precedence over other alpha targets on the object, whatever the component order.
  if (Panel* p = Owner().GetComponent<Panel>()) return p;
  return Owner().GetComponent<UiAlphaTarget>();
}

void TweenAlpha::Apply(float f) {
  value_ = Lerp(from, to, f);
  if (UiAlphaTarget* t = Target()) t->SetAlpha(value_);
}

void TweenScale::Apply(float f) { Owner().SetLocalScale(Vec3::Lerp(from, to, f)); }

void TweenPosition::Apply(float f) { Owner().SetLocalPosition(Vec3::Lerp(from, to, f)); }

SLUICE_REGISTER_COMPONENT(TweenAlpha);
SLUICE_REGISTER_COMPONENT(TweenScale);
SLUICE_REGISTER_COMPONENT(TweenPosition);

}  // namespace sluice
