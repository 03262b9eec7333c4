/*
 * Gives the shared figure logic its two enemy types. CheckType picks the skeleton and animation
 * names by type, and the hit overrides let one deadly liquid count for each: acid for iron, poison
 * for normal.
 */
#include "characters/enemy.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/game_object.h"
#include "engine/render/particle_effect.h"

namespace sluice {

void Enemy::Awake() {
  Character::Awake();
  CheckType();
  // Must follow CheckType, which sets the `anim` whose bones are collected here.
  SetSpineTransform();
}

void Enemy::CheckType() {
  const bool iron = type == Enemy_Type::iron;
  SkeletonAnimation* normalLook = animNormal.Get();
  SkeletonAnimation* ironLook = animIron.Get();
  // Both looks are hidden before the chosen one is shown, so whichever was authored active, one at
  // most remains.
  if (normalLook) normalLook->Owner().SetActive(false);
  if (ironLook) ironLook->Owner().SetActive(false);
  if (SkeletonAnimation* chosen = iron ? ironLook : normalLook) {
    anim = chosen;
    chosen->Owner().SetActive(true);
  }
  if (iron) {
    anim_idles = {"Idle_01", "Idle_02 ( dap be kinh )", "Idle_03"};
    anim_win = "LOL";
  } else {
    anim_idles = {"Idle_01", "Idle_02 (chem be kinh)", "Idle_03 (le luoi)", "Idle_04 (tac tuong)"};
    anim_win = "LOL (luc nhan vat chinh chet)";
  }
  anim_buff = "Radioactive infected";
  anim_death = "Death";
}

void Enemy::OnHitAcid(Vec3 pos) {
  // A hit that does not count here still costs the droplet, since OnHitLiquid deactivates it
  // afterwards.
  if (type == Enemy_Type::iron) Character::OnHitAcid(pos);
}

void Enemy::OnHitPoison(Vec3 pos) {
  if (type == Enemy_Type::normal) Character::OnHitPoison(pos);
}

void Enemy::PlayAnimBuff() {
  if (type == Enemy_Type::iron)
    StartBuff(kIronBuffGrowDelay, kIronBuffIdleDelay);
  else
    StartBuff(kNormalBuffGrowDelay, kNormalBuffIdleDelay);
}

void Enemy::Fields(FieldTable<Enemy>& t) {
  Character::Fields(t);
  t.Field("animNormal", &Enemy::animNormal).Field("animIron", &Enemy::animIron).Field("type", &Enemy::type);
}

SLUICE_REGISTER_COMPONENT(Enemy);

}  // namespace sluice
