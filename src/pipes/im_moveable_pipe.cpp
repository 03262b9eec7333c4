/*
 * Shapes a fixed pipe piece from its authored type, sizes and angles, then links its mouths for
 * the flow. Awake runs the shaping, which switches unused branches off, resizes the sprites and
 * seats each mouth at the end of its sprite. GenerateMouthConnect must come after that, because it
 * collects only the mouths that are still active.
 */
#include "pipes/im_moveable_pipe.h"

#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "liquid/im_move_able_mouth.h"

namespace sluice {

void ImMoveablePipe::Awake() { OnEditorChangeValue(); }

void ImMoveablePipe::OnEditorChangeValue() {
  SpriteRenderer* body = renderUpDown.Get();
  SpriteRenderer* left = renderLeft.Get();
  SpriteRenderer* right = renderRight.Get();
  // Shaping is all or nothing: if one of these seven references is missing, the piece keeps the
  // form it was authored with.
  if (!body || !left || !right || !upMouth || !downMouth || !leftMouth || !rightMouth) return;
  // Two_Mouth has no branches and Four_Mouth has both; the three-mouth, curve and tank types have
  // the left one only.
  bool hasLeft = type != ImMoveAblePipe_Type::Two_Mouth;
  bool hasRight = type == ImMoveAblePipe_Type::Four_Mouth;
  leftMouth->Owner().SetActive(hasLeft);
  left->Owner().SetActive(hasLeft);
  rightMouth->Owner().SetActive(hasRight);
  right->Owner().SetActive(hasRight);
  body->size = {kSpriteWidth, sizeMouthUpDown};
  left->size = {kSpriteWidth, sizeMouthLeft};
  right->size = {kSpriteWidth, sizeMouthRight};
  // The body is centred on the piece, so a length of 2.75 puts the up mouth at y 1.375 and the
  // down mouth at y -1.375.
  upMouth->Owner().SetLocalPosition({0, body->size.y * 0.5f, 0});
  downMouth->Owner().SetLocalPosition({0, body->size.y * -0.5f, 0});
  // Rotation has to be set before the branch mouths are placed, because their positions use the
  // rotated up axis. In an unrotated piece, 90 degrees turns up into (-1, 0), so a length of 1.5
  // seats the left mouth 1.5 to the left of its branch's origin.
  left->Owner().SetLocalEulerAngles({0, 0, angleMouthLeft});
  right->Owner().SetLocalEulerAngles({0, 0, angleMouthRight});
  leftMouth->Owner().SetPosition(left->Owner().Position() + left->Owner().Up() * left->size.y);
  rightMouth->Owner().SetPosition(right->Owner().Position() + right->Owner().Up() * right->size.y);
  switch (type) {
    case ImMoveAblePipe_Type::Curve_Mouth: CheckType("curve"); break;
    case ImMoveAblePipe_Type::Tank_Mouth: CheckType("tank"); break;
    default: CheckType("normal"); break;
  }
}

// The normal and curve groups are required, the tank group is optional. A name that matches none
// of the three hides them all.
void ImMoveablePipe::CheckType(const std::string& variant) {
  if (!normalMouth || !curveMouth) return;
  normalMouth->SetActive(variant == "normal");
  curveMouth->SetActive(variant == "curve");
  if (GameObject* tank = tankMouth.Get()) tank->SetActive(variant == "tank");
}

// Entries are appended and nothing is cleared, so call this once per piece. With three active
// mouths each one gains two entries.
void ImMoveablePipe::GenerateMouthConnect() {
  std::vector<ImMoveAbleMouth*> mouths = Owner().GetComponentsInChildren<ImMoveAbleMouth>();
  for (ImMoveAbleMouth* mouth : mouths)
    for (ImMoveAbleMouth* other : mouths)
      if (other != mouth) mouth->connectWaterMouth.emplace_back(other);
}

void ImMoveablePipe::Fields(FieldTable<ImMoveablePipe>& t) {
  t.Field("type", &ImMoveablePipe::type).Field("sizeMouthUpDown", &ImMoveablePipe::sizeMouthUpDown)
      .Field("sizeMouthLeft", &ImMoveablePipe::sizeMouthLeft).Field("angleMouthLeft", &ImMoveablePipe::angleMouthLeft)
      .Field("sizeMouthRight", &ImMoveablePipe::sizeMouthRight)
      .Field("angleMouthRight", &ImMoveablePipe::angleMouthRight).Field("normalMouth", &ImMoveablePipe::normalMouth)
      .Field("curveMouth", &ImMoveablePipe::curveMouth).Field("tankMouth", &ImMoveablePipe::tankMouth)
      .Field("renderUpDown", &ImMoveablePipe::renderUpDown).Field("renderLeft", &ImMoveablePipe::renderLeft)
      .Field("renderRight", &ImMoveablePipe::renderRight).Field("upMouth", &ImMoveablePipe::upMouth)
      .Field("downMouth", &ImMoveablePipe::downMouth).Field("leftMouth", &ImMoveablePipe::leftMouth)
      .Field("rightMouth", &ImMoveablePipe::rightMouth);
}

SLUICE_REGISTER_COMPONENT(ImMoveablePipe);

}  // namespace sluice
