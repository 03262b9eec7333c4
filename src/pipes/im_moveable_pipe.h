#pragma once
// ImMoveablePipe: a fixed pipe piece of a level. It takes its authored shape on creation and, when
// the level is built, joins its active mouths so that liquid entering any of them reaches the others.

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class ImMoveAbleMouth;
class SpriteRenderer;

enum class ImMoveAblePipe_Type : int32_t { Two_Mouth = 0, Three_Mouth = 1, Four_Mouth = 2, Curve_Mouth = 3, Tank_Mouth = 4 };
SLUICE_ENUM(ImMoveAblePipe_Type, {"Two_Mouth", ImMoveAblePipe_Type::Two_Mouth},
            {"Three_Mouth", ImMoveAblePipe_Type::Three_Mouth}, {"Four_Mouth", ImMoveAblePipe_Type::Four_Mouth},
            {"Curve_Mouth", ImMoveAblePipe_Type::Curve_Mouth}, {"Tank_Mouth", ImMoveAblePipe_Type::Tank_Mouth});

class ImMoveablePipe : public Component {
  SLUICE_COMPONENT(ImMoveablePipe)
 public:
  // Width (world units) of the body and branch sprites.
  static constexpr float kSpriteWidth = 1.25f;

  ImMoveAblePipe_Type type = ImMoveAblePipe_Type::Two_Mouth;
  float sizeMouthUpDown = 2.75f;  // world units
  float sizeMouthLeft = 1.5f;
  float angleMouthLeft = 90;      // degrees
  float sizeMouthRight = 1.5f;
  float angleMouthRight = -90;
  Ref<GameObject> normalMouth, curveMouth, tankMouth;
  Ref<SpriteRenderer> renderUpDown, renderLeft, renderRight;
  Ref<ImMoveAbleMouth> upMouth, downMouth, leftMouth, rightMouth;

  // Shapes the piece (OnEditorChangeValue).
  void Awake() override;
  void OnEditorChangeValue();
  // Shows the variant group "normal", "curve" or "tank".
  void CheckType(const std::string& variant);
  // Every active fixed mouth of the piece (hierarchy order) lists every other one.
  void GenerateMouthConnect();

  static void Fields(FieldTable<ImMoveablePipe>& t);
};

}  // namespace sluice
