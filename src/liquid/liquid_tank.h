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
  // Activates the effect and starts IePlayTransformFX with `time`. (The tint applies once particle
  // effects exist.)
  void PlayTransformFx(float time, Color color);
  Sequence IePlayTransformFX(float time);

  static void Fields(FieldTable<LiquidTank>& t);
};

}  // namespace sluice
