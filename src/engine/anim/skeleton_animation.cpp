/*
 * Moves one animation clip along its time line, raising events and pass ends on the way, then
 * poses the skeleton at the new position. Update feeds Advance, which splits a step into passes
 * and lets Fire raise the events of each. Handlers may call SetAnimation or destroy the component
 * in the middle of this, so a Ref to itself and generation_ are checked after each notification
 * before any member is used again.
 */
#include "engine/anim/skeleton_animation.h"

#include <cmath>

#include "engine/anim/skeleton.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

namespace {
const std::string kNone;
// Passes run in one step at most: a frame far longer than a short loop still ends.
constexpr int kMaxPassesPerStep = 64;
}  // namespace

Skeleton* SkeletonAnimation::GetSkeleton() const { return Owner().GetComponent<Skeleton>(); }

const std::string& SkeletonAnimation::CurrentAnimation() const { return clip_ ? clip_->name : kNone; }

bool SkeletonAnimation::SetAnimation(int track, const std::string& name, bool looping) {
  if (track != 0) {
    Log::Warning("SkeletonAnimation '" + Owner().Name() + "': only track 0 exists (asked for " +
                 std::to_string(track) + ")");
    return false;
  }
  Skeleton* sk = GetSkeleton();
  const std::shared_ptr<const SkeletonData> data = sk ? sk->SharedData() : nullptr;
  const AnimationClip* clip = data ? data->FindAnimation(name) : nullptr;
  if (!clip) {
    Log::Warning("SkeletonAnimation '" + Owner().Name() + "': no animation \"" + name + "\"" +
                 (data ? " in skeleton \"" + data->name + "\"" : std::string(" (no skeleton data)")));
    return false;
  }
  data_ = data;
  clip_ = clip;
  time_ = 0;
  loop_ = looping;
  complete_ = false;
  // Tells an Advance or Fire still on the call stack that its clip was replaced, even when the
  // same animation was restarted.
  ++generation_;
  // The new clip poses only what it has timelines for; without this, other bones and slots would
  // keep the old clip's last pose.
  sk->SetToSetupPose();
  ApplyPose();
  return true;
}

bool SkeletonAnimation::Fire(float from, float to, bool toEnd) {
  const uint64_t gen = generation_;
  Ref<SkeletonAnimation> self(this);
  // Copy: a handler may replace the animation (and with it the skeleton data) while we iterate.
  const std::shared_ptr<const SkeletonData> keep = data_;
  for (const AnimationEvent& e : clip_->events) {
    if (e.time < from) continue;
    // Stopping here relies on events being in time order, which the parser enforces.
    if (toEnd ? e.time > to : e.time >= to) break;
    OnEvent.Raise(e.name);
    if (!self || generation_ != gen) return false;
  }
  return true;
}

void SkeletonAnimation::Advance(float seconds) {
  if (!clip_ || complete_ || seconds < 0) return;
  Ref<SkeletonAnimation> self(this);
  const uint64_t gen = generation_;
  const float d = clip_->duration;
  float from = time_;
  float remaining = seconds;
  // With duration 1, position 0.75 and a step of 0.5, the first pass fires 0.75 to 1 and leaves
  // 0.25; a loop then wraps, fires 0 up to 0.25 and stops there.
  for (int pass = 0;; ++pass) {
    const float end = from + remaining;
    if (end < d) {
      if (!Fire(from, end, false)) return;
      time_ = end;
      break;
    }
    if (!Fire(from, d, true)) return;
    remaining = end - d;
    // Copied because a handler may replace the clip while later handlers still read the name.
    const std::string name = clip_->name;
    OnComplete.Raise(name);
    if (!self || generation_ != gen) return;
    if (!loop_) {
      time_ = d;
      complete_ = true;
      break;
    }
    from = 0;
    time_ = 0;
    if (d <= 0) break;  // an empty loop makes one pass per step
    if (pass + 1 >= kMaxPassesPerStep) {
      // Past the pass limit the remaining time is folded into one pass, and the events it skips
      // are not raised.
      time_ = std::fmod(remaining, d);
      break;
    }
  }
  ApplyPose();
}

void SkeletonAnimation::ApplyPose() {
  Skeleton* sk = GetSkeleton();
  // After a SetData on the skeleton, the clip's bone and slot indexes belong to other data, so
  // nothing is posed.
  if (!sk || !clip_ || sk->SharedData() != data_) return;
  for (const BoneTimeline& tl : clip_->bones)
    sk->PoseBone(tl.bone, SampleKeys(tl.translate, time_, Vec2{}), SampleKeys(tl.rotate, time_, 0.0f),
                 SampleKeys(tl.scale, time_, Vec2{1, 1}));
  for (const SlotTimeline& tl : clip_->slots) {
    if (const std::string* s = SampleSpriteKeys(tl.sprite, time_)) sk->SetSlotSprite(tl.slot, *s);
    if (!tl.color.empty()) sk->SetSlotColor(tl.slot, SampleKeys(tl.color, time_, Color{}));
  }
}

void SkeletonAnimation::Start() {
  // A clip that was set before the start step is kept.
  if (!clip_ && !animationName.empty()) SetAnimation(0, animationName, loop);
}

void SkeletonAnimation::Update() { Advance(GetWorld().GetTime().deltaTime * timeScale); }

SLUICE_REGISTER_COMPONENT(SkeletonAnimation);

}  // namespace sluice
