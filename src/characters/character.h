#pragma once
// Character: the base of the level's figures, the player's figure (Player, player.h) and the enemies
// (Enemy, enemy.h).
//
// Droplets that enter the figure's trigger volume (a trigger collider on its object) hit it by liquid
// kind: acid and poison count towards death (OnHitAcid / OnHitPoison, which Enemy narrows to one kind),
// purple towards a buff, `lavie` passes through. Every (health / 25)-th acid or poison hit and every
// 10th purple hit gives feedback: the damage sound on the figure's own AudioSource (when the Sound
// setting is on) and a copy of the kind's hit-effect template pinned to the nearest unused bone. The
// hit past `health` kills the figure (OnCharacterDie is raised once, with its position); the 101st
// purple buffs it: the buff animation, then after a delay the figure grows by half, breaks the
// CharacterTank it stands in, and goes back to idle.
//
// Animations are set on track 0 of `anim` (a SkeletonAnimation, usually on a child object whose first
// child is the skeleton's root bone): idles drawn one after another (the first 60 percent of the time,
// each idle ending in an "End_idle" event), and the win, death and buff ones. A figure without `anim`
// keeps the same state and still records the animation names in animTrack0.
//
// Once the level's outcome is decided (Map::isEndGame) or the figure is dead, droplets pass through.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/notification.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace sluice {

class AudioSource;
class GiotNuoc;
class Map;
class ParticleEffect;
class SkeletonAnimation;

// A figure outside a CharacterTank keeps this share of its authored health.
inline constexpr float kHealthOutsideTank = 0.7f;
// Acid and poison feedback comes every (health / kHealthFeedbackDivisor)-th hit of that kind.
inline constexpr int kHealthFeedbackDivisor = 25;
// Purple feedback comes every kPurpleFeedbackPeriod-th purple hit.
inline constexpr int kPurpleFeedbackPeriod = 10;
// The purple hit that takes the count above this buffs the figure.
inline constexpr int kPurpleToBuff = 100;
// Share of the idle draws (out of kIdleDrawRange) that pick the first idle animation.
inline constexpr int kFirstIdleShare = 60;
inline constexpr int kIdleDrawRange = 100;
// The buff growth: the animation's object scales by this factor over kBuffGrowSeconds.
inline constexpr float kBuffScale = 1.5f;
inline constexpr float kBuffGrowSeconds = 0.1f;
// First-child steps from the animation's object down to the first bone that anchors hit effects.
inline constexpr int kSpineDepth = 3;
// Name of the event at the end of every idle animation.
inline constexpr const char* kEndIdleEvent = "End_idle";

class Character : public Component {
  SLUICE_COMPONENT(Character)
 public:
  // ---- authored ----
  // The figure's animation (authored on the player; on an enemy chosen by type, Enemy::CheckType).
  Ref<SkeletonAnimation> anim;
  // Hit effects for acid, poison and purple: templates (prefabs) whose root carries a ParticleEffect.
  TemplateRef takeAxitParticle, takePoisonParticle, takePurpleParticle;
  // Edit-time switch: OnValidate rebuilds allSpine and clears it.
  bool onValidate = false;
  // Clip names (audio::ClipName, "" for none). Only clip_TakeDamage is ever played.
  std::string clip_TakeDamage, clip_Celebration, clip_Death, clip_Buff;
  // Hit budget for acid and poison; authored, then scaled on creation (see Awake).
  int health = 100;

  // ---- state ----
  // Bone objects that anchor hit effects, nearest first consumed by GetNearestSpine.
  std::vector<Ref<GameObject>> allSpine;
  int giotNuocCount = 0;  // read by nothing
  // Every hit effect made so far (entries whose object was destroyed test as none).
  std::vector<Ref<ParticleEffect>> playingParticleSystem;
  bool canTakeDamage = false;  // read by nothing
  // The figure's own audio source (found on creation; none: the figure is silent).
  Ref<AudioSource> source;
  bool isBuff = false;
  bool isDie = false;
  std::vector<std::string> anim_idles;
  std::string anim_buff, anim_win, anim_death;
  int purpleCount = 0, posionCount = 0, acidCount = 0;
  // The buff sequence in progress (empty when none).
  SequenceHandle corouBuffToIdle;
  // Raised once, when the figure dies, with its position.
  Notification<Vec3> OnCharacterDie;

  // The animation last set on track 0 and whether it loops (kept also without an `anim`).
  std::string animTrack0;
  bool animTrack0Loop = false;

  // The nearest Map above the figure, looked up on each call; none outside a level.
  Map* parentMap() const;

  // Finds `source`, then scales health: x0.7 (rounded, halves to even) unless the figure stands in a
  // CharacterTank, then x the game controller's healthMultiplier (rounded the same way). Player and
  // Enemy go on to set their animations and bones.
  void Awake() override;
  // Subscribes EventControl to anim's events, then StartMatch.
  void Start() override;
  void OnDestroy() override;
  // Physics report: a GiotNuoc entering the figure's trigger volume is OnHitLiquid.
  void OnTriggerEnter(Collider& other) override;

  // Resets the figure for play: not buffed, not dead, counters 0, an idle animation.
  void StartMatch();

  // A droplet reached the figure: nothing once the outcome is decided or the figure is dead;
  // otherwise acid, poison and purple hit it (and the droplet's object is deactivated), lavie passes.
  void OnHitLiquid(GiotNuoc& gn);
  // Counts one hit at `pos` (world units); feedback every health / 25-th (at least every) hit; death
  // when the count passes health. A dead figure ignores them.
  virtual void OnHitAcid(Vec3 pos);
  virtual void OnHitPoison(Vec3 pos);
  // Counts one purple hit; feedback every 10th; the 101st buffs. A buffed figure ignores them.
  void OnHitPurple(Vec3 pos);

  // Hit effects: a copy of the kind's template made a child of GetNearestSpine(pos) at its origin and
  // appended to playingParticleSystem. Acid and poison make none on a dead figure, purple none on a
  // buffed one.
  void PlayFxTakeAcid(Vec3 pos);
  void PlayFxTakePoison(Vec3 pos);
  void PlayFxTakePurple(Vec3 pos);

  // allSpine = the object kSpineDepth first-children below anim's object (or the deepest one on the
  // way) and its active descendants, in hierarchy order. Empty without `anim`.
  void SetSpineTransform();
  // The bone of allSpine nearest to `input` (the earlier one on ties); removed from the list while it
  // holds two or more, so the last one is reused. None when allSpine has no live bone.
  GameObject* GetNearestSpine(Vec3 input);

  // Marks the figure dead, plays the death animation and raises OnCharacterDie; a dead figure does
  // nothing.
  void Die();
  // Buffs the figure if it is not yet buffed (PlayAnimBuff).
  void Buff();

  // Sets an idle of anim_idles on track 0, not looping: the first one for 60 of 100 draws, otherwise
  // one of the others drawn uniformly.
  void PlayAnimIdle();
  // Stops the buff sequence, loops the win animation and removes the hit effects.
  void PlayAnimWin();
  // Stops the buff sequence and plays the death animation once.
  void PlayAnimLose();
  // Plays the buff animation and starts the buff sequence (Player and Enemy); nothing here.
  virtual void PlayAnimBuff() {}

  // The buff sequence: wait delayScale s (game time), grow anim's object by half over 0.1 s, break
  // the CharacterTank the figure stands in, remove the hit effects, wait timeDelay - delayScale s,
  // then idle again.
  Sequence IePlayBuff(float delayScale, float timeDelay);
  // Destroys the objects of every hit effect that still exists; the list keeps its entries.
  void RemoveAllParticle();

  // clip_TakeDamage once on `source`, when the Sound setting is on.
  void PlaySoundTakeDamage();
  // The celebration, death and buff sounds play nothing.
  void PlaySoundCelebration() {}
  void PlaySoundDeath() {}
  void PlaySoundBuff() {}

  // Handler of anim's event notification: "End_idle" draws the next idle.
  void EventControl(const std::string& eventName);
  // Edit-time refresh: when onValidate is set, clears it and rebuilds allSpine.
  void OnValidate();

  template <class S>
  static void Fields(FieldTable<S>& t) {
    t.Field("anim", &Character::anim)
        .Field("takeAxitParticle", &Character::takeAxitParticle)
        .Field("takePoisonParticle", &Character::takePoisonParticle)
        .Field("takePurpleParticle", &Character::takePurpleParticle)
        .Field("playingParticleSystem", &Character::playingParticleSystem)
        .Field("onValidate", &Character::onValidate)
        .Field("clip_TakeDamage", &Character::clip_TakeDamage)
        .Field("clip_Celebration", &Character::clip_Celebration)
        .Field("clip_Death", &Character::clip_Death)
        .Field("clip_Buff", &Character::clip_Buff)
        .Field("health", &Character::health);
  }

 protected:
  // Sets `name` on track 0 of `anim`.
  void SetAnimation(const std::string& name, bool loop);
  // The buff shared by Player and Enemy: the buff animation once, then IePlayBuff with the delays.
  void StartBuff(float delayScale, float timeDelay);

 private:
  // Acid and poison: count, feedback, death.
  void CountDeadlyHit(int& count, void (Character::*fx)(Vec3), Vec3 pos);
  void PlayFx(const TemplateRef& effect, Vec3 pos);
  void ScaleHealth();

  // The animation EventControl is subscribed to (anim may be changed later).
  Ref<SkeletonAnimation> subscribedAnim_;
};

}  // namespace sluice

// Player and Enemy live in their own headers; code that reaches the figures through this header
// (the level, the tools) sees them too. Both include this header first, so the order works either way.
#include "characters/enemy.h"
#include "characters/player.h"
