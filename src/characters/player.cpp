/*
 * Supplies the player's animation names and buff delays to the shared character behaviour; the
 * names are set after the base Awake and before SetSpineTransform runs.
 */
#include "characters/player.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/render/particle_effect.h"

namespace sluice {

void Player::Awake() {
  Character::Awake();
  anim_idles = {"Idle_1", "Idle_2", "Idle_3"};
  anim_win = "LOL";
  anim_buff = "Radioactive infected";
  anim_death = "Death";
  SetSpineTransform();
}

void Player::PlayAnimBuff() { StartBuff(kPlayerBuffGrowDelay, kPlayerBuffIdleDelay); }

void Player::Fields(FieldTable<Player>& t) { Character::Fields(t); }

SLUICE_REGISTER_COMPONENT(Player);

}  // namespace sluice
