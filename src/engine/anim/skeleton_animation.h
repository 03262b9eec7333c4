#pragma once
// SkeletonAnimation: plays the named animations of the Skeleton on its object, one at a time on
// track 0, in game time (scaled by the time scale, and by its own timeScale).
//
// Events: an animation event fires once each time the play position passes its time: events in
// [previous position, new position) fire in time order each step, and an event at exactly the end
// fires when the end is reached, once per pass. A looping animation wraps at its end and fires its
// events again each loop; a one-shot stops on its last frame and fires nothing more. After each pass
// (a loop wrapped or a one-shot reached its end) OnComplete is raised with the animation's name.
// A handler may set another animation: the rest of the old animation's step is then dropped and the
// new one starts at time 0.

#include <memory>
#include <string>

#include "engine/anim/skeleton_data.h"
#include "engine/notification.h"
#include "engine/reflect.h"

namespace sluice {

class Skeleton;

class SkeletonAnimation : public Component {
  SLUICE_COMPONENT(SkeletonAnimation)
 public:
  std::string animationName;  // played from the first frame if nothing was set before
  bool loop = true;           // for animationName
  float timeScale = 1;

  // Raised with the event's name.
  Notification<const std::string&> OnEvent;
  // Raised with the animation's name at the end of each pass.
  Notification<const std::string&> OnComplete;

  // Starts `name` from its beginning on `track` (only track 0 exists). False, with a warning and
  // nothing changed, for another track or an animation the skeleton does not have.
  bool SetAnimation(int track, const std::string& name, bool loop);
  // Moves the current animation on by `seconds` (firing its events) and poses the skeleton.
  void Advance(float seconds);

  // The animation on track 0 ("" when none).
  const std::string& CurrentAnimation() const;
  // Play position within the current pass, seconds.
  float TrackTime() const { return time_; }
  float Duration() const { return clip_ ? clip_->duration : 0.0f; }
  bool IsLooping() const { return loop_; }
  // A one-shot that has reached its end.
  bool IsComplete() const { return complete_; }

  Skeleton* GetSkeleton() const;

  void Start() override;
  void Update() override;

  static void Fields(FieldTable<SkeletonAnimation>& t) {
    t.Field("animationName", &SkeletonAnimation::animationName).Field("loop", &SkeletonAnimation::loop)
     .Field("timeScale", &SkeletonAnimation::timeScale);
  }

 private:
  // Fires the events in [from, to), or [from, to] when `toEnd`; false when a handler replaced the
  // animation or destroyed this component.
  bool Fire(float from, float to, bool toEnd);
  void ApplyPose();

  std::shared_ptr<const SkeletonData> data_;  // keeps clip_ alive
  const AnimationClip* clip_ = nullptr;
  float time_ = 0;
  bool loop_ = false;
  bool complete_ = false;
  uint64_t generation_ = 0;  // changes with every SetAnimation
};

}  // namespace sluice
