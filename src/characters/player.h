#pragma once
// Player: the player's figure. It is hurt by acid and poison alike; its skeleton, authored in `anim`,
// plays "Idle_1" to "Idle_3", "LOL" when the player wins, "Radioactive infected" when buffed and
// "Death". The level loses when it dies (Map::CheckEndGame).

#include "characters/character.h"

namespace sluice {

// The buff sequence's delays for the player: growth (and a tank break) after kPlayerBuffGrowDelay s,
// back to idle after kPlayerBuffIdleDelay s.
inline constexpr float kPlayerBuffGrowDelay = 2.4f;
inline constexpr float kPlayerBuffIdleDelay = 2.5f;

class Player : public Character {
  SLUICE_COMPONENT(Player)
 public:
  // Character::Awake, then the player's animation names and SetSpineTransform.
  void Awake() override;
  // The buff animation, then IePlayBuff(2.4, 2.5) as corouBuffToIdle.
  void PlayAnimBuff() override;

  static void Fields(FieldTable<Player>& t);
};

}  // namespace sluice
