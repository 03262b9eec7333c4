#include "characters/character.h"

#include <cmath>

#include "core/game.h"
#include "core/map.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/game_object.h"
#include "engine/random.h"

namespace sluice {

Map* Character::parentMap() const { return Owner().GetComponentInParent<Map>(); }

void Character::ScaleHealth() {
  if (!Owner().GetComponentInParent<CharacterTank>(true))
    health = static_cast<int>(std::nearbyint(static_cast<float>(health) * 0.7f));
  float multiplier = 1.0f;
  if (Game* game = Game::Instance.Get()) multiplier = game->healthMultiplier;
  health = static_cast<int>(std::nearbyint(multiplier * static_cast<float>(health)));
}

void Character::Awake() { ScaleHealth(); }

void Character::Start() { StartMatch(); }

void Character::StartMatch() {
  canTakeDamage = true;
  isBuff = false;
  isDie = false;
  PlayAnimIdle();
  purpleCount = posionCount = acidCount = 0;
}

void Character::SetAnimation(const std::string& name, bool loop) {
  animTrack0 = name;
  animTrack0Loop = loop;
  if (SkeletonAnimation* a = anim.Get()) a->SetAnimation(0, name, loop);
}

void Character::PlayAnimIdle() {
  if (anim_idles.empty()) return;
  int r = Random::Range(0, 100);
  size_t index = r < 60 || anim_idles.size() == 1
                     ? 0
                     : static_cast<size_t>(Random::Range(1, static_cast<int>(anim_idles.size())));
  SetAnimation(anim_idles[index], false);
}

void Character::PlayAnimWin() {
  if (corouBuffToIdle) StopSequence(corouBuffToIdle);
  SetAnimation(anim_win, true);
}

void Character::PlayAnimLose() {
  if (corouBuffToIdle) StopSequence(corouBuffToIdle);
  SetAnimation(anim_death, false);
}

void Character::Die() {
  if (isDie) return;
  isDie = true;
  PlayAnimLose();
  OnCharacterDie.Raise(Owner().Position());
}

void Character::Buff() {
  if (isBuff) return;
  isBuff = true;
  PlayAnimBuff();
}

void Player::Awake() {
  ScaleHealth();
  anim_idles = {"Idle_1", "Idle_2", "Idle_3"};
  anim_win = "LOL";
  anim_buff = "Radioactive infected";
  anim_death = "Death";
}

void Player::PlayAnimBuff() { SetAnimation(anim_buff, false); }

void Enemy::Awake() {
  ScaleHealth();
  CheckType();
}

void Enemy::CheckType() {
  if (type == Enemy_Type::iron) {
    anim_idles = {"Idle_01", "Idle_02 ( dap be kinh )", "Idle_03"};
    anim_win = "LOL";
  } else {
    anim_idles = {"Idle_01", "Idle_02 (chem be kinh)", "Idle_03 (le luoi)", "Idle_04 (tac tuong)"};
    anim_win = "LOL (luc nhan vat chinh chet)";
  }
  anim_buff = "Radioactive infected";
  anim_death = "Death";
}

void Enemy::PlayAnimBuff() { SetAnimation(anim_buff, false); }

void Player::Fields(FieldTable<Player>& t) { Character::Fields(t); }

void Enemy::Fields(FieldTable<Enemy>& t) {
  Character::Fields(t);
  t.Field("type", &Enemy::type);
}

SLUICE_REGISTER_COMPONENT(Player);
SLUICE_REGISTER_COMPONENT(Enemy);
SLUICE_REGISTER_COMPONENT(CharacterTank);

}  // namespace sluice
