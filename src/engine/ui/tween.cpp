/*
 * Advances a factor frame by frame and hands its eased value to Apply in the derived class. Update
 * runs the frame time through the delay, the step and the end handling of the style; Play, Rewind
 * and ResetToBeginning end in the same Sample, so factor_ and the shown value change together.
 */
#include "engine/ui/tween.h"

#include <cmath>

#include "engine/world.h"

namespace sluice {

namespace {
constexpr float kEndEpsilon = 1e-5f;
}  // namespace

float ApplyEase(TweenEase ease, float t) {
  switch (ease) {
    case TweenEase::Linear: return t;
    case TweenEase::EaseIn: return t * t;
    case TweenEase::EaseOut: return t * (2 - t);
    case TweenEase::EaseInOut: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
  }
  return t;
}

void Tween::Sample(float factor) {
  factor_ = factor < 0 ? 0 : (factor > 1 ? 1 : factor);
  Apply(ApplyEase(ease, factor_));
}

void Tween::Play(bool forward) {
  forward_ = forward;
  playing_ = true;
  delayLeft_ = delay;
  // Applies the current value at once, so it already shows while the delay runs.
  Sample(factor_);
}

void Tween::Rewind() {
  playing_ = false;
  Sample(0);
}

void Tween::ResetToBeginning() {
  playing_ = false;
  Sample(forward_ ? 0.0f : 1.0f);
}

void Tween::OnEnable() {
  if (playOnEnable) PlayForward();
}

void Tween::Update() {
  if (!playing_) return;
  const Time& t = GetWorld().GetTime();
  float dt = ignoreTimeScale ? t.unscaledDeltaTime : t.deltaTime;
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return;
    // With 0.1 s of delay left and a 0.25 s frame, 0.15 s goes into the movement.
    dt = -delayLeft_;  // the part of the frame after the delay ran out
    delayLeft_ = 0;
  }
  const float step = duration > 0 ? dt / duration : 1.0f;
  float f = factor_ + (forward_ ? step : -step);
  bool finished = false;
  switch (style) {
    case TweenStyle::Once:
      // Within rounding of the end counts as there, so summed frame steps always finish.
      if (forward_ ? f >= 1 - kEndEpsilon : f <= kEndEpsilon) {
        f = forward_ ? 1.0f : 0.0f;
        finished = true;
      }
      break;
    // Dropping the whole part keeps the overshoot: 1.25 becomes 0.25 and, in reverse, -0.25
    // becomes 0.75.
    case TweenStyle::Loop:
      if (duration <= 0) f = forward_ ? 1.0f : 0.0f;
      else f -= std::floor(f);
      break;
    case TweenStyle::PingPong:
      // Reflect at the ends, as often as a long frame needs.
      while (f > 1 || f < 0) {
        if (f > 1) { f = 2 - f; forward_ = false; }
        if (f < 0) { f = -f; forward_ = true; }
        if (duration <= 0) break;
      }
      f = f < 0 ? 0 : (f > 1 ? 1 : f);
      break;
  }
  // Cleared before onFinished is raised, so a handler that calls Play again is not undone.
  if (finished) playing_ = false;
  Sample(f);
  if (finished) onFinished.Raise();
}

}  // namespace sluice
