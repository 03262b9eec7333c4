/*
 * Runs a figure from creation to its death or buff. A droplet's trigger contact passes through
 * OnHitLiquid to a counter for its kind, and the counters decide when feedback plays, when Die
 * raises its notification and when the virtual PlayAnimBuff is called. Idles chain themselves: one
 * is set without looping, and its end event brings EventControl back to PlayAnimIdle. The flags
 * isDie and isBuff gate further hits, while corouBuffToIdle holds the pending buff sequence so
 * that a win or a death can cancel it.
 */
#include "characters/character.h"

#include <algorithm>
#include <cmath>

#include "characters/character_tank.h"
#include "core/game.h"
#include "core/map.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/document.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/random.h"
#include "engine/render/particle_effect.h"
#include "engine/ui/tweens.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "progress/data_player.h"

namespace sluice {

namespace {
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

// Active below `object` by their own flags: during the figure's Awake its children are not yet
// marked active in hierarchy.
void CollectActive(GameObject& object, std::vector<Ref<GameObject>>& out) {
  // An inactive child is skipped with everything below it, and a parent enters the list before its
  // children.
  for (auto& child : object.Children()) {
    if (!child->IsActiveSelf()) continue;
    out.emplace_back(child.get());
    CollectActive(*child, out);
  }
}
}  // namespace

Map* Character::parentMap() const { return Owner().GetComponentInParent<Map>(); }

// Overwrites health, so it must run once per figure. An authored 100 outside a tank becomes 70,
// and a multiplier of 1.5 then makes it 105.
void Character::ScaleHealth() {
  if (!Owner().GetComponentInParent<CharacterTank>(true))
    health = RoundHalfEven(static_cast<float>(health) * kHealthOutsideTank);
  float multiplier = 1.0f;
  if (Game* game = Game::Instance.Get()) multiplier = game->healthMultiplier;
  health = RoundHalfEven(multiplier * static_cast<float>(health));
}

void Character::Awake() {
  source = Owner().GetComponent<AudioSource>();
  for (const std::string* clip : {&clip_TakeDamage, &clip_Celebration, &clip_Death, &clip_Buff})
    if (!clip->empty() && !AudioClip::Named(*clip))
      Log::Warning("Character '" + Owner().Name() + "': unknown clip \"" + *clip + "\"");
  ScaleHealth();
}

void Character::Start() {
  if (SkeletonAnimation* a = anim.Get()) {
    a->OnEvent.Subscribe(this, &Character::EventControl);
    subscribedAnim_ = a;
  }
  StartMatch();
}

void Character::OnDestroy() {
  if (SkeletonAnimation* a = subscribedAnim_.Get()) a->OnEvent.Unsubscribe(this, &Character::EventControl);
  subscribedAnim_ = nullptr;
}

void Character::StartMatch() {
  canTakeDamage = true;
  isBuff = false;
  isDie = false;
  PlayAnimIdle();
  purpleCount = posionCount = acidCount = 0;
}

void Character::OnTriggerEnter(Collider& other) {
  if (GiotNuoc* gn = other.Owner().GetComponent<GiotNuoc>()) OnHitLiquid(*gn);
}

void Character::OnHitLiquid(GiotNuoc& gn) {
  if (isDie) return;
  if (Map* map = parentMap(); map && map->isEndGame) return;
  // A droplet without a property has no kind and passes like lavie.
  const LiquidProperty* property = gn.currentProperty.Get();
  if (!property) return;
  const Vec3 pos = gn.Owner().Position();
  switch (property->liqid_Type) {
    case Liqid_Type::acid: OnHitAcid(pos); break;
    case Liqid_Type::poison: OnHitPoison(pos); break;
    case Liqid_Type::purple: OnHitPurple(pos); break;
    case Liqid_Type::lavie: return;
  }
  // Also reached when the figure ignored the hit, such as purple on a buffed one, so the droplet
  // is used up either way.
  gn.Owner().SetActive(false);
}

void Character::CountDeadlyHit(int& count, void (Character::*fx)(Vec3), Vec3 pos) {
  if (isDie) return;
  ++count;
  // Health below the divisor would make the period 0: such a figure gives feedback on every hit.
  const int period = std::max(1, health / kHealthFeedbackDivisor);
  if (count % period == 0) {
    PlaySoundTakeDamage();
    (this->*fx)(pos);
  }
  // Checked after the feedback, because the effect methods make nothing once isDie is set. With
  // health 70 the 70th hit is survived and the 71st kills.
  if (count > health) Die();
}

void Character::OnHitAcid(Vec3 pos) { CountDeadlyHit(acidCount, &Character::PlayFxTakeAcid, pos); }

void Character::OnHitPoison(Vec3 pos) { CountDeadlyHit(posionCount, &Character::PlayFxTakePoison, pos); }

void Character::OnHitPurple(Vec3 pos) {
  if (isBuff) return;
  ++purpleCount;
  if (purpleCount % kPurpleFeedbackPeriod == 0) {
    PlaySoundTakeDamage();
    PlayFxTakePurple(pos);
  }
  if (purpleCount > kPurpleToBuff && !isBuff) {
    // Set before the animation starts, so purple droplets that arrive during the sequence's waits
    // are not counted and cannot start it again.
    isBuff = true;
    PlayAnimBuff();
  }
}

void Character::PlayFxTakeAcid(Vec3 pos) {
  if (!isDie) PlayFx(takeAxitParticle, pos);
}

void Character::PlayFxTakePoison(Vec3 pos) {
  if (!isDie) PlayFx(takePoisonParticle, pos);
}

void Character::PlayFxTakePurple(Vec3 pos) {
  if (!isBuff) PlayFx(takePurpleParticle, pos);
}

void Character::PlayFx(const TemplateRef& effect, Vec3 pos) {
  // This call may take the bone off allSpine, so it is more than a lookup: successive hits spread
  // over the skeleton.
  GameObject* bone = GetNearestSpine(pos);
  const Template* tmpl = effect.Get();
  if (!tmpl) return;
  // Without a bone (no `anim`) the effect is pinned to the figure itself.
  GameObject* copy = InstantiateTemplate(*tmpl, bone ? bone : &Owner());
  if (!copy) return;
  // The copy sits at its parent's origin, so `pos` decides which bone is used and not the exact
  // place of the effect.
  copy->SetLocalPosition({0, 0, 0});
  ParticleEffect* fx = copy->GetComponent<ParticleEffect>();
  if (!fx) {
    Log::Warning("Character '" + Owner().Name() + "': hit effect template has no ParticleEffect at its root");
    // RemoveAllParticle finds effects through their ParticleEffect, so a copy without one could
    // not be cleaned up later and has to go now.
    GetWorld().Destroy(copy);
    return;
  }
  playingParticleSystem.emplace_back(fx);
}

void Character::SetSpineTransform() {
  allSpine.clear();
  SkeletonAnimation* a = anim.Get();
  if (!a) return;
  // The skeleton makes its bone objects in its own Awake, which runs after the figure's (parents wake
  // first): load its data now so that the bones exist when they are collected.
  if (Skeleton* sk = a->GetSkeleton(); sk && !sk->Data() && !sk->skeletonName.empty())
    sk->SetData(SkeletonData::Load(sk->skeletonName));
  GameObject* spine = &a->Owner();
  for (int i = 0; i < kSpineDepth && spine->ChildCount() > 0; ++i) spine = spine->Child(0);
  allSpine.emplace_back(spine);
  CollectActive(*spine, allSpine);
}

GameObject* Character::GetNearestSpine(Vec3 input) {
  // Refs to destroyed objects must go first, because the search below reads the position of every
  // entry without testing it.
  std::erase_if(allSpine, [](const Ref<GameObject>& bone) { return !bone; });
  if (allSpine.empty()) return nullptr;
  size_t best = 0;
  float bestDistance = Vec3::Distance(input, allSpine[0]->Position());
  for (size_t i = 0; i < allSpine.size(); ++i) {
    const float d = Vec3::Distance(input, allSpine[i]->Position());
    if (bestDistance > d) {
      best = i;
      bestDistance = d;
    }
  }
  GameObject* bone = allSpine[best].Get();
  // For bones at distances 4, 2 and 2 the second is returned and removed. The same point then
  // gives the third, and after that the first serves every later call.
  if (allSpine.size() >= 2) allSpine.erase(allSpine.begin() + static_cast<std::ptrdiff_t>(best));
  return bone;
}

void Character::Die() {
  if (isDie) return;
  // Set before the notification goes out, so a handler that leads back to Die returns at once and
  // the death is raised a single time.
  isDie = true;
  PlayAnimLose();
  OnCharacterDie.Raise(Owner().Position());
}

void Character::Buff() {
  if (isBuff) return;
  isBuff = true;
  PlayAnimBuff();
}

void Character::SetAnimation(const std::string& name, bool loop) {
  animTrack0 = name;
  animTrack0Loop = loop;
  if (SkeletonAnimation* a = anim.Get()) a->SetAnimation(0, name, loop);
}

void Character::PlayAnimIdle() {
  if (anim_idles.empty()) return;
  const int r = Random::Range(0, kIdleDrawRange);
  size_t index = 0;
  // With four idles, a draw of 59 keeps index 0, while 60 leads to a second draw among 1 to 3,
  // about 13 percent for each of them. The second draw needs two or more idles, or its range would
  // be empty.
  if (r >= kFirstIdleShare && anim_idles.size() > 1)
    index = static_cast<size_t>(Random::Range(1, static_cast<int>(anim_idles.size())));
  SetAnimation(anim_idles[index], false);
}

void Character::PlayAnimWin() {
  // A sequence left running would end in PlayAnimIdle and replace the win animation; PlayAnimLose
  // stops it for the same reason.
  if (corouBuffToIdle) StopSequence(corouBuffToIdle);
  corouBuffToIdle = {};
  SetAnimation(anim_win, true);
  RemoveAllParticle();
}

void Character::PlayAnimLose() {
  if (corouBuffToIdle) StopSequence(corouBuffToIdle);
  corouBuffToIdle = {};
  SetAnimation(anim_death, false);
}

void Character::StartBuff(float delayScale, float timeDelay) {
  SetAnimation(anim_buff, false);
  // The old sequence is stopped before its handle is overwritten, since afterwards nothing here
  // could cancel it.
  if (corouBuffToIdle) StopSequence(corouBuffToIdle);
  corouBuffToIdle = StartSequence(IePlayBuff(delayScale, timeDelay));
}

// Both delays count from the start of the sequence. With delayScale 1 and timeDelay 3, the growth
// and the tank break come at 1 s and the idle at 3 s, so timeDelay should not be the smaller one.
Sequence Character::IePlayBuff(float delayScale, float timeDelay) {
  co_await Wait::Seconds(delayScale);
  if (SkeletonAnimation* a = anim.Get()) {
    GameObject& body = a->Owner();
    TweenScale* grow = body.GetComponent<TweenScale>();
    if (!grow) {
      grow = body.AddComponent<TweenScale>();
      // Keeps the growth on game time, like the waits around it.
      grow->ignoreTimeScale = false;
    }
    // The tween component may be left from an earlier use, so its range is taken afresh from the
    // present scale and it is rewound before playing.
    grow->from = body.LocalScale();
    grow->to = body.LocalScale() * kBuffScale;
    grow->duration = kBuffGrowSeconds;
    grow->ResetToBeginning();
    grow->PlayForward();
  }
  if (CharacterTank* tank = Owner().GetComponentInParent<CharacterTank>()) tank->OnPlayerBuff();
  RemoveAllParticle();
  co_await Wait::Seconds(timeDelay - delayScale);
  // The sequence is about to end by itself, so the handle is emptied to keep a later win or death
  // from stopping a finished one.
  corouBuffToIdle = {};
  PlayAnimIdle();
}

void Character::RemoveAllParticle() {
  for (auto& fx : playingParticleSystem)
    if (ParticleEffect* e = fx.Get()) GetWorld().Destroy(&e->Owner());
}

void Character::PlaySoundTakeDamage() {
  // The setting is read at each feedback, so a change counts from the next one on.
  if (!DataPlayer::Sound()) return;
  AudioSource* s = source.Get();
  const AudioClip clip = AudioClip::Named(clip_TakeDamage);
  if (s && clip) s->PlayOneShot(clip);
}

void Character::EventControl(const std::string& eventName) {
  if (eventName == kEndIdleEvent) PlayAnimIdle();
}

void Character::OnValidate() {
  if (!onValidate) return;
  onValidate = false;
  SetSpineTransform();
}

}  // namespace sluice
