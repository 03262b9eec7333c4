/*
 * Breaks a figure's glass tank. The figure's buff sequence calls OnPlayerBuff, which starts
 * IePlayerBuff; that frees the connected pipe ends, destroys the tank's own pipes and first child,
 * shows the broken look and plays the sound. Awake must have found `source` by then, or the break
 * is silent.
 */
#include "characters/character_tank.h"

#include <vector>

#include "characters/enemy.h"
#include "characters/player.h"
#include "core/map.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/world.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "pipes/im_moveable_pipe.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"

namespace sluice {

namespace {
// Every T among the descendants of `object` (not on itself), active ones only, in hierarchy order.
template <class T>
std::vector<T*> InDescendants(const GameObject& object) {
  std::vector<T*> out;
  for (auto& child : object.Children()) child->GetComponentsInChildren<T>(out);
  return out;
}
}  // namespace

Map* CharacterTank::parentMap() const { return Owner().GetComponentInParent<Map>(); }

void CharacterTank::Awake() { source = Owner().GetComponent<AudioSource>(); }

void CharacterTank::OnPlayerBuff() { StartSequence(IePlayerBuff()); }

Sequence CharacterTank::IePlayerBuff() {
  // Pipe ends are released before the pipes are destroyed, while the mouths that lead to them can
  // still be reached. The cast passes over mouths with no connection or with an end of another
  // type.
  for (ImMoveAbleMouth* mouth : InDescendants<ImMoveAbleMouth>(Owner()))
    if (auto* end = dynamic_cast<MoveAbleMouth*>(mouth->connectingMouth.Get())) end->Disconnect();
  World& world = GetWorld();
  for (ImMoveablePipe* pipe : InDescendants<ImMoveablePipe>(Owner())) world.Destroy(&pipe->Owner());
  // The glass is found by position alone, so it has to stay the first child; an object placed
  // before it would be destroyed in its stead.
  if (Owner().ChildCount() > 0) world.Destroy(Owner().Child(0));
  if (SpriteRenderer* broken = breakTank.Get()) broken->Owner().SetActive(true);
  PlaySoundBreak();
  co_await Wait::Seconds(kTankBreakHoldSeconds);
}

void CharacterTank::PlaySoundBreak() {
  if (!DataPlayer::Sound()) return;
  AudioSource* s = source.Get();
  if (!s) return;
  // Used when there is no sound controller to name a clip.
  audio::ClipId clip = audio::ClipId::GlassBreak;
  if (SoundAndMusicController* sounds = SoundAndMusicController::Instance.Get()) clip = sounds->clip_IG_glassBreak;
  s->PlayOneShot(AudioClip(clip));
}

void CharacterTank::OnValidate() {
  Map* map = parentMap();
  if (!map || !map->isBuilding) return;
  // The two conditions exclude each other, so with both refs set, one occupant is shown and the
  // other hidden.
  if (Player* p = player.Get()) p->Owner().SetActive(type == CharacterTank_Type::player);
  if (Enemy* e = enemy.Get()) e->Owner().SetActive(type == CharacterTank_Type::enemy);
}

void CharacterTank::Fields(FieldTable<CharacterTank>& t) {
  t.Field("type", &CharacterTank::type).Field("player", &CharacterTank::player).Field("enemy", &CharacterTank::enemy)
      .Field("mainTank", &CharacterTank::mainTank).Field("topTank", &CharacterTank::topTank)
      .Field("breakTank", &CharacterTank::breakTank);
}

SLUICE_REGISTER_COMPONENT(CharacterTank);

}  // namespace sluice
