#pragma once
// LiquidTank: a liquid source. Its outlet `mouth` is a start mouth emitting the tank's kind; when
// other liquids reach the outlet during a flow pass the tank turns into the kind the mixture ranks
// as (SetType), blocking input for 1.5 s while its transformation plays.

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"
#include "liquid/spray_status.h"

namespace sluice {

class Map;
class WaterMouth;

// Display name of a kind, used to pick a tank's look: "Lavie", "Acid", "Smoke", "Purple", "Poison";
// "None" for none and any other value.
const char* DisplayName(SprayStatus status);

class LiquidTank : public Component {
  SLUICE_COMPONENT(LiquidTank)
 public:
  // Seconds of game time that a change of kind blocks player input for.
  static constexpr float kInputBlockSeconds = 1.5f;
  // Length (s) of the transformation a change of kind plays.
  static constexpr float kTransformSeconds = 1.5f;
  // The new look and outlet appear at this fraction of the transformation ...
  static constexpr float kRegenerateAt = 0.5f;
  // ... and the effect is hidden this many seconds after its end.
  static constexpr float kEffectLinger = 0.2f;

  SprayStatus type = SprayStatus::none;
  // The look for each kind; each object is named with its kind's display name.
  Ref<GameObject> r_Lavie, r_Smoke, r_Acid, r_Poison, r_Purple;
  Ref<WaterMouth> mouth;
  // The transformation effect's object.
  Ref<GameObject> Fx_transform;
  Color colorLavie, colorSmoke, colorAcid, colorPoison, colorPurple;

  Map* parentMap() const;

  // Hides the transformation effect.
  void Start() override;
  // Changes the kind to `t` unless it already holds it: blocks input for 1.5 s, then plays the
  // transformation toward `t` (for none: hides every look instead).
  void SetType(SprayStatus t);
  // Shows the look of the kind and makes the outlet a start mouth of that kind.
  void GenerateMouth();
  // Activates the look object named `name`, deactivates the others.
  void RenderType(const std::string& name);
  // Tints the particle effect on Fx_transform's object (constant start colour), activates the object,
  // plays the effect and starts IePlayTransformFX with `time`.
  void PlayTransformFx(float time, Color color);
  // Plays the object's position tween, when it has one, over `time`; after time x 0.5 s GenerateMouth;
  // after a further 0.2 + time x 0.5 s hides the effect's object.
  Sequence IePlayTransformFX(float time);

  static void Fields(FieldTable<LiquidTank>& t);
};

}  // namespace sluice
