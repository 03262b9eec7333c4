#pragma once
// The figures of a level: the player's figure (Player) and the enemies (Enemy), both Characters.
//
// This file holds what the level needs of a figure: its health as scaled on creation, its alive /
// buffed / dead state, the death notification OnCharacterDie (raised once, with the figure's
// position), and the win, lose and celebration calls, with the animations they set on track 0 of the
// figure's skeletal animation `anim`. The droplet reactions, hit effects and the buff sequence come
// with the figures' own work.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/notification.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace sluice {

class Map;
class SkeletonAnimation;

class Character : public Component {
  SLUICE_COMPONENT(Character)
 public:
  // The figure's animation (authored on the player; on an enemy, chosen by type once that exists).
  Ref<SkeletonAnimation> anim;
  // Hit budget for acid and poison; authored, then scaled on creation (see Awake).
  int health = 100;
  bool isBuff = false;
  bool isDie = false;
  bool canTakeDamage = false;
  int purpleCount = 0, posionCount = 0, acidCount = 0;

  std::vector<std::string> anim_idles;
  std::string anim_buff, anim_win, anim_death;
  // The animation last set on track 0 and whether it loops (also without an `anim`).
  std::string animTrack0;
  bool animTrack0Loop = false;

  SequenceHandle corouBuffToIdle;
  // Raised once, when the figure dies, with its position.
  Notification<Vec3> OnCharacterDie;

  // The nearest Map above the figure, looked up on each call.
  Map* parentMap() const;

  // Scales health: x0.7 (rounded, halves to even) unless the figure stands in a CharacterTank, then
  // x the game controller's healthMultiplier (rounded the same way).
  void Awake() override;
  // Resets the state for play: not buffed, not dead, counters 0, an idle animation.
  void Start() override;
  void StartMatch();

  // Marks the figure dead, plays its death animation and raises OnCharacterDie; a dead figure does
  // nothing.
  void Die();
  // Buffs the figure if it is not yet buffed.
  void Buff();
  void PlayAnimIdle();
  // Stops the buff sequence and loops the win animation.
  void PlayAnimWin();
  // Stops the buff sequence and plays the death animation once.
  void PlayAnimLose();
  virtual void PlayAnimBuff() {}
  // The celebration, death and buff sounds play nothing; the damage sound is the figure's only one.
  void PlaySoundCelebration() {}
  void PlaySoundDeath() {}
  void PlaySoundBuff() {}

  template <class S>
  static void Fields(FieldTable<S>& t) {
    t.Field("anim", &Character::anim).Field("health", &Character::health);
  }

 protected:
  // Sets `name` on track 0 of `anim`.
  void SetAnimation(const std::string& name, bool loop);
  void ScaleHealth();
};

class Player : public Character {
  SLUICE_COMPONENT(Player)
 public:
  void Awake() override;
  void PlayAnimBuff() override;

  static void Fields(FieldTable<Player>& t);
};

enum class Enemy_Type : int32_t { normal = 0, iron = 1 };
SLUICE_ENUM(Enemy_Type, {"normal", Enemy_Type::normal}, {"iron", Enemy_Type::iron});

class Enemy : public Character {
  SLUICE_COMPONENT(Enemy)
 public:
  Enemy_Type type = Enemy_Type::normal;

  void Awake() override;
  // Sets the animation names for the type.
  void CheckType();
  void PlayAnimBuff() override;

  static void Fields(FieldTable<Enemy>& t);
};

enum class CharacterTank_Type : int32_t { player = 0, enemy = 1 };
SLUICE_ENUM(CharacterTank_Type, {"player", CharacterTank_Type::player}, {"enemy", CharacterTank_Type::enemy});

// A glass tank holding one figure; a figure inside keeps its full health. Its breaking comes with
// the figures' own work.
class CharacterTank : public Component {
  SLUICE_COMPONENT(CharacterTank)
 public:
  CharacterTank_Type type = CharacterTank_Type::player;
  Ref<Player> player;
  Ref<Enemy> enemy;

  static void Fields(FieldTable<CharacterTank>& t) {
    t.Field("type", &CharacterTank::type).Field("player", &CharacterTank::player).Field("enemy", &CharacterTank::enemy);
  }
};

}  // namespace sluice
