#pragma once
// CharacterTank: a glass tank that holds one figure, the player's or an enemy's (`type` says which;
// only that one's object is active). A figure inside keeps its full health (Character::Awake). The
// tank's descendants include fixed pipe pieces whose mouths feed the figure.
//
// When the figure inside is buffed, its buff sequence breaks the tank (IePlayerBuff): pipe ends
// plugged into the tank's fixed mouths come free, the tank's fixed pipe pieces and its first child
// object (the intact glass) are destroyed, `breakTank` (the broken glass) is shown and the
// glass-break sound plays on the tank's own AudioSource when the Sound setting is on. The flow is not
// recomputed. The tank stays broken for the rest of the attempt.

#include <cstdint>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace sluice {

class AudioSource;
class Enemy;
class Map;
class Player;
class SpriteRenderer;

enum class CharacterTank_Type : int32_t { player = 0, enemy = 1 };
SLUICE_ENUM(CharacterTank_Type, {"player", CharacterTank_Type::player}, {"enemy", CharacterTank_Type::enemy});

// Game seconds the break sequence waits after breaking the tank.
inline constexpr float kTankBreakHoldSeconds = 1.0f;

class CharacterTank : public Component {
  SLUICE_COMPONENT(CharacterTank)
 public:
  // ---- authored ----
  CharacterTank_Type type = CharacterTank_Type::player;
  // The two possible occupants; only the one matching `type` is active.
  Ref<Player> player;
  Ref<Enemy> enemy;
  // The tank's look; breakTank (the broken glass) is hidden until the tank breaks.
  Ref<SpriteRenderer> mainTank, topTank, breakTank;

  // ---- state ----
  // The tank's own audio source, found on creation (none: the break is silent).
  Ref<AudioSource> source;

  // The nearest Map above the tank, looked up on each call.
  Map* parentMap() const;

  void Awake() override;
  // Starts IePlayerBuff.
  void OnPlayerBuff();
  // Breaks the tank (see the file comment), then waits 1 s of game time.
  Sequence IePlayerBuff();
  // The sound controller's clip_IG_glassBreak once on `source`, when the Sound setting is on.
  void PlaySoundBreak();
  // Edit-time refresh: while the level is being built (Map::isBuilding), the player's object is
  // active exactly when `type` is player, the enemy's exactly when it is enemy.
  void OnValidate();

  static void Fields(FieldTable<CharacterTank>& t);
};

}  // namespace sluice
