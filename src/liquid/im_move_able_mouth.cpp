/*
 * Links a fixed mouth to pipe ends and to other fixed mouths by searching small spheres around it.
 * A pipe link is written on both sides at once, whereas a link between fixed mouths is written
 * only on the searching side, so each of the two has to run its own search.
 */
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
#include "pipes/pipe_geometry.h"

namespace sluice {

void ImMoveAbleMouth::ResetMouth() {
  // Only this side is cleared; mouths that list this one keep their entries.
  connectingMouth = nullptr;
  connectWaterMouth.clear();
}

void ImMoveAbleMouth::PlayFX_connect() {
  ParticleEffect* effect = FX_connect.Get();
  if (!effect) return;
  // The engine's particle rotation is in degrees, so the angle is set as it is measured.
  effect->startRotation = pipe_geometry::Angle({0, 1, 0}, Owner().Right());
  effect->Play();
}

void ImMoveAbleMouth::CheckMoveAbleMouthToConnect() {
  Vec3 here = Owner().Position();
  for (GameObject* hit : OverlapSphere(GetWorld(), here, kAttachRadius)) {
    // The sphere finds colliders, and a large collider can touch it while its object's position
    // lies far off; this second test drops those.
    if (Vec3::Distance(hit->Position(), here) > kAttachMaxDistance) continue;
    if (MoveAbleMouth* end = hit->GetComponent<MoveAbleMouth>()) {
      MakeOriginConnectWithMoveablePipe(end->moveablePipe.Get());
      // The search ends at the first pipe end in range, even if that end has no pipe set.
      return;
    }
  }
}

void ImMoveAbleMouth::MakeOriginConnectWithMoveablePipe(MoveablePipe* pipe) {
  if (!pipe) return;
  Vec3 right = Owner().Right();
  GameObject& root = pipe->Owner();
  root.SetPosition(Owner().Position() + right * kPipeRootOffset);
  root.SetLocalEulerAngles({0, 0, pipe_geometry::AimAngle(right)});
  MoveAbleMouth* tail = pipe->duoiOng.Get();
  // The pipe has already been moved and turned here, so one without a tail is placed but not
  // linked.
  if (!tail) return;
  connectingMouth = tail;
  // Nothing filters duplicates on this path: a second call for the same pipe adds second entries
  // to both lists.
  connectWaterMouth.emplace_back(tail);
  tail->connectingMouth = this;
  tail->connectWaterMouth.emplace_back(this);
}

void ImMoveAbleMouth::CheckImMoveAbleMouthToConnect() {
  for (GameObject* hit : OverlapSphere(GetWorld(), Owner().Position(), kTouchRadius))
    if (ImMoveAbleMouth* other = hit->GetComponent<ImMoveAbleMouth>(); other && other != this)
      MakeOriginConnectWithImMoveableMouth(other);
}

void ImMoveAbleMouth::MakeOriginConnectWithImMoveableMouth(ImMoveAbleMouth* mouth) {
  // The list check keeps a mouth that is found again from being entered twice. With several
  // neighbours the list holds them all, while connectingMouth is the last one added.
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
