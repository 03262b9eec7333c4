#pragma once
// KGameData: the game data holder of the game scene. It gives every part access to the hint records,
// the poison liquid and the background styles. The newest holder created registers in Instance; an
// older registered one is destroyed.

#include <vector>

#include "core/background_style_texture.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "hints/hint_parameter.h"
#include "liquid/liquid_property.h"

namespace sluice {

class KGameData : public Component {
  SLUICE_COMPONENT(KGameData)
 public:
  static Ref<KGameData> Instance;

  AssetRef<HintParameter> hintParameter;
  // The kind a plain droplet takes on when the acid smoke hits it.
  AssetRef<LiquidProperty> poisonProperty;
  // The styles among which level loads rotate, by index (DataPlayer::CurrentStylebackground).
  std::vector<BackgroundStyleTexture> backgroundStyles;

  void Awake() override;

  static void Fields(FieldTable<KGameData>& t) {
    t.Field("hintParameter", &KGameData::hintParameter).Field("poisonProperty", &KGameData::poisonProperty)
        .Field("backgroundStyles", &KGameData::backgroundStyles);
  }
};

}  // namespace sluice
