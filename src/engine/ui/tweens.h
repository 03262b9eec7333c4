#pragma once
// The concrete tweens: TweenAlpha (the alpha of the Panel on its object, else of its first UI widget),
// TweenScale (the object's local scale) and TweenPosition (the object's local position). Each reads
// `from` and `to` at every step, so code may change them between plays.

#include "engine/math.h"
#include "engine/ui/tween.h"

namespace sluice {

class UiAlphaTarget;

class TweenAlpha : public Tween {
  SLUICE_COMPONENT(TweenAlpha)
 public:
  float from = 1, to = 1;

  // The current value (what was last applied).
  float Value() const { return value_; }

  static void Fields(FieldTable<TweenAlpha>& t) {
    Tween::Fields(t);
    t.Field("from", &TweenAlpha::from).Field("to", &TweenAlpha::to);
  }

 protected:
  void Apply(float f) override;

 private:
  UiAlphaTarget* Target() const;
  float value_ = 1;
};

class TweenScale : public Tween {
  SLUICE_COMPONENT(TweenScale)
 public:
  Vec3 from{1, 1, 1}, to{1, 1, 1};

  static void Fields(FieldTable<TweenScale>& t) {
    Tween::Fields(t);
    t.Field("from", &TweenScale::from).Field("to", &TweenScale::to);
  }

 protected:
  void Apply(float f) override;
};

class TweenPosition : public Tween {
  SLUICE_COMPONENT(TweenPosition)
 public:
  Vec3 from, to;

  static void Fields(FieldTable<TweenPosition>& t) {
    Tween::Fields(t);
    t.Field("from", &TweenPosition::from).Field("to", &TweenPosition::to);
  }

 protected:
  void Apply(float f) override;
};

}  // namespace sluice
