#include "liquid/im_move_able_mouth.h"

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_effect.h"
#include "liquid/liquid_tank.h"
#include "liquid/move_able_mouth.h"
#include "liquid/overlap.h"
#include "liquid/water_pool.h"
#include "pipes/moveable_pipe.h"

namespace sluice {

void ImMoveAbleMouth::ResetMouth() {
  connectingMouth = nullptr;
  connectWaterMouth.clear();
}

void ImMoveAbleMouth::PlayFX_connect() {}

void ImMoveAbleMouth::CheckMoveAbleMouthToConnect() {
  Vec3 here = Owner().Position();
  for (GameObject* hit : OverlapSphere(GetWorld(), here, 0.1f)) {
    if (Vec3::Distance(hit->Position(), here) > 0.5f) continue;
    if (MoveAbleMouth* end = hit->GetComponent<MoveAbleMouth>()) {
      MakeOriginConnectWithMoveablePipe(end->moveablePipe.Get());
      return;
    }
  }
}

void ImMoveAbleMouth::MakeOriginConnectWithMoveablePipe(MoveablePipe* pipe) {
  if (!pipe) return;
  Vec3 right = Owner().Right();
  GameObject& root = pipe->Owner();
  root.SetPosition(Owner().Position() + right * 0.5930002f);
  root.SetLocalEulerAngles({0, 0, SignedAngle({1, 0}, right.xy())});
  MoveAbleMouth* tail = pipe->duoiOng.Get();
  if (!tail) return;
  connectingMouth = tail;
  connectWaterMouth.emplace_back(tail);
  tail->connectingMouth = this;
  tail->connectWaterMouth.emplace_back(this);
}

void ImMoveAbleMouth::CheckImMoveAbleMouthToConnect() {
  for (GameObject* hit : OverlapSphere(GetWorld(), Owner().Position(), 0.3f))
    if (ImMoveAbleMouth* other = hit->GetComponent<ImMoveAbleMouth>(); other && other != this)
      MakeOriginConnectWithImMoveableMouth(other);
}

void ImMoveAbleMouth::MakeOriginConnectWithImMoveableMouth(ImMoveAbleMouth* mouth) {
  if (mouth == this || ListContains(connectWaterMouth, mouth)) return;
  connectingMouth = mouth;
  connectWaterMouth.emplace_back(mouth);
}
void ImMoveAbleMouth::Fields(FieldTable<ImMoveAbleMouth>& t) {
  WaterMouth::Fields(t);
  t.Field("FX_connect", &ImMoveAbleMouth::FX_connect)
      .Field("otherSprayWaterTransform", &ImMoveAbleMouth::otherSprayWaterTransform)
      .Field("col", &ImMoveAbleMouth::col).Field("canConnect", &ImMoveAbleMouth::canConnect);
}

SLUICE_REGISTER_COMPONENT(ImMoveAbleMouth);

}  // namespace sluice
