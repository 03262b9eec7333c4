#pragma once
// Enemy: an enemy figure of one of two types. A normal enemy is hurt by poison only, an iron one by
// acid only; droplets of the other kind are still used up. The look is chosen by type: `animNormal`
// or `animIron` becomes `anim`, the other one's object is switched off. The level is won when every
// enemy has died (Map::CheckEndGame).

#include <cstdint>

#include "characters/character.h"

namespace sluice {

// The buff sequence's delays (growth and tank break, then back to idle), in seconds, per type.
inline constexpr float kNormalBuffGrowDelay = 2.0f;
inline constexpr float kNormalBuffIdleDelay = 2.8f;
inline constexpr float kIronBuffGrowDelay = 1.34f;
inline constexpr float kIronBuffIdleDelay = 2.2f;

enum class Enemy_Type : int32_t { normal = 0, iron = 1 };
SLUICE_ENUM(Enemy_Type, {"normal", Enemy_Type::normal}, {"iron", Enemy_Type::iron});

class Enemy : public Character {
  SLUICE_COMPONENT(Enemy)
 public:
  // The two looks (authored); CheckType makes one of them `anim`.
  Ref<SkeletonAnimation> animNormal, animIron;
  Enemy_Type type = Enemy_Type::normal;

  // Character::Awake, CheckType, SetSpineTransform.
  void Awake() override;
  // Activates the look of the type (the other one's object stays off), makes it `anim` and sets the
  // animation names of the type. An enemy without the looks keeps the `anim` it has.
  void CheckType();
  // Only an iron enemy counts acid; only a normal one counts poison.
  void OnHitAcid(Vec3 pos) override;
  void OnHitPoison(Vec3 pos) override;
  // The buff animation, then IePlayBuff with 2.0 and 2.8 (normal) or 1.34 and 2.2 (iron).
  void PlayAnimBuff() override;

  static void Fields(FieldTable<Enemy>& t);
};

}  // namespace sluice
