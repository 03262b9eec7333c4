#pragma once
// Tween: drives one value of its object from `from` to `to` over `duration` seconds. The concrete
// tweens (tweens.h) say which value: alpha, local scale or local position.
//
// The tween keeps a factor in [0, 1] (0 shows `from`, 1 shows `to`) and a direction. Playing forward
// moves the factor towards 1, in reverse towards 0, from wherever it is; when it gets there the tween
// stops and raises onFinished (Once style), starts over (Loop) or turns round (PingPong, never
// finishing). Every change of the factor applies the value at once.
//
// Time: by default UI tweens run on unscaled time, so a paused game (time scale 0) still fades its
// menus; set ignoreTimeScale = false for tweens that belong to the game world. A tween advances in the
// per-frame step while its object is active and it is enabled.

#include "engine/notification.h"
#include "engine/reflect.h"

namespace sluice {

enum class TweenStyle { Once, Loop, PingPong };
SLUICE_ENUM(TweenStyle, {"Once", TweenStyle::Once}, {"Loop", TweenStyle::Loop}, {"PingPong", TweenStyle::PingPong});

enum class TweenEase { Linear, EaseIn, EaseOut, EaseInOut };
SLUICE_ENUM(TweenEase, {"Linear", TweenEase::Linear}, {"EaseIn", TweenEase::EaseIn}, {"EaseOut", TweenEase::EaseOut},
            {"EaseInOut", TweenEase::EaseInOut});

// The eased value of a factor in [0, 1].
float ApplyEase(TweenEase ease, float t);

class Tween : public Component {
 public:
  float duration = 1;     // seconds; 0 or less jumps straight to the end
  float delay = 0;        // seconds after each Play before the value starts to move
  TweenStyle style = TweenStyle::Once;
  TweenEase ease = TweenEase::Linear;
  bool ignoreTimeScale = true;
  bool playOnEnable = false;  // plays forward each time the component becomes active

  // Raised each time a Once tween reaches the end of the direction it plays in.
  Notification<> onFinished;

  // Starts (or continues) playing towards `to` / towards `from` from the current factor.
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  // Back to the beginning (factor 0, showing `from`), stopped.
  void Rewind();
  // Back to the start of the direction it last played in (`from` after forward or before any play,
  // `to` after reverse), stopped; playing the same way again replays it whole.
  void ResetToBeginning();
  // Stops where it is.
  void Stop() { playing_ = false; }
  // Sets the factor and applies the value; does not start or stop.
  void Sample(float factor);

  float Factor() const { return factor_; }
  bool IsPlaying() const { return playing_; }
  bool IsForward() const { return forward_; }

  void Update() override;
  void OnEnable() override;

  template <class S>
  static void Fields(FieldTable<S>& t) {
    t.Field("duration", &Tween::duration).Field("delay", &Tween::delay).Field("style", &Tween::style)
     .Field("ease", &Tween::ease).Field("ignoreTimeScale", &Tween::ignoreTimeScale)
     .Field("playOnEnable", &Tween::playOnEnable);
  }

 protected:
  // Shows the value for an eased factor (0: `from`, 1: `to`; eased values may leave [0, 1]).
  virtual void Apply(float easedFactor) = 0;

 private:
  float factor_ = 0;
  float delayLeft_ = 0;
  bool forward_ = true;
  bool playing_ = false;
};

}  // namespace sluice
