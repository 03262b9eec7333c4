/*
 * Finds the fixed mouth a pipe end can be plugged into, and makes or undoes the link between the
 * two. The mouth at the pipe's other end serves as the anchor: nearby free mouths are filtered by
 * how they face it, and the nearest one left is offered. A link is held on both sides, in
 * connectWaterMouth for the flow pass and in connectingMouth for isConnect, so Connect and
 * Disconnect have to change all four places together.
 */
#include "liquid/move_able_mouth.h"

#include "engine/game_object.h"
#include "engine/render/particle_effect.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/liquid_tank.h"
#include "liquid/overlap.h"
#include "liquid/water_pool.h"
#include "pipes/moveable_pipe.h"
#include "pipes/pipe_geometry.h"

namespace sluice {

void MoveAbleMouth::Awake() { moveablePipe = Owner().GetComponentInParent<MoveablePipe>(true); }

std::vector<ImMoveAbleMouth*> MoveAbleMouth::GetAroundWaterMouth() const {
  std::vector<ImMoveAbleMouth*> candidates;
  CollectAroundWaterMouth(candidates);
  return candidates;
}

void MoveAbleMouth::CollectAroundWaterMouth(std::vector<ImMoveAbleMouth*>& out) const {
  out.clear();
  const MoveablePipe* pipe = moveablePipe.Get();
  const MoveAbleMouth* partner = pipe ? pipe->GetFriendMouth(this) : nullptr;
  // Without a plugged-in partner there is no anchor to face, and so nothing to offer.
  const WaterMouth* anchor = partner ? partner->connectingMouth.Get() : nullptr;
  if (!anchor) return;
  const Vec3 anchorPosition = anchor->Owner().Position();
  // Shared by every mouth on the thread; OverlapSphere clears it on each call, and nothing keeps a
  // pointer to it after the loop.
  thread_local std::vector<GameObject*> hits;
  OverlapSphere(GetWorld(), Owner().Position(), kCandidateRadius, hits);
  for (GameObject* hit : hits) {
    ImMoveAbleMouth* mouth = hit->GetComponent<ImMoveAbleMouth>();
    if (!mouth || mouth->isConnect() || !mouth->canConnect) continue;
    const Vec3 fromAnchor = (mouth->Owner().Position() - anchorPosition).Normalized();
    // With the mouth straight to the right of the anchor, a right axis pointing back at the anchor
    // gives 0 degrees and passes, while one pointing away gives 180 and is refused. Exactly 140 is
    // refused too.
    if (pipe_geometry::Angle(fromAnchor, -mouth->Owner().Right()) >= kMaxOfferAngle) continue;
    out.push_back(mouth);
  }
}

ImMoveAbleMouth* MoveAbleMouth::GetMouthConnectAble() const {
  // Asked every frame of a hold: the candidates go into a list kept between calls.
  thread_local std::vector<ImMoveAbleMouth*> candidates;
  CollectAroundWaterMouth(candidates);
  if (candidates.empty()) return nullptr;
  if (candidates.size() == 1) return candidates[0];
  const Vec3 here = Owner().Position();
  ImMoveAbleMouth* best = candidates[0];
  float bestDistance = Vec3::Distance(here, best->Owner().Position());
  for (ImMoveAbleMouth* mouth : candidates) {
    if (mouth->isConnect()) continue;
    float distance = Vec3::Distance(here, mouth->Owner().Position());
    if (distance < bestDistance) {
      best = mouth;
      bestDistance = distance;
    }
  }
  return best->isConnect() ? nullptr : best;
}

bool MoveAbleMouth::CheckCheat() const {
  thread_local std::vector<GameObject*> hits;
  OverlapSphere(GetWorld(), Owner().Position(), kGlassRadius, hits);
  for (GameObject* hit : hits)
    if (hit->CompareTag(kGlassTag)) return true;
  return false;
}

// An end that is already plugged in must go through Disconnect first, because the old mouth's side
// of the link is not cleared here.
void MoveAbleMouth::Connect(ImMoveAbleMouth* mouth) {
  if (!mouth) return;
  OnConnectWithMouth(mouth);
  connectingMouth = mouth;
  mouth->OnConnectWithMouth(this);
  mouth->connectingMouth = this;
  mouth->PlayFX_connect();
  // Comes after both links are set, since the lock depends on both ends being plugged in.
  if (MoveablePipe* pipe = moveablePipe.Get()) pipe->LockVer2();
}

void MoveAbleMouth::Disconnect() {
  // Taken before anything is cleared, as the other side can only be reached through this
  // reference.
  WaterMouth* fixed = connectingMouth.Get();
  if (fixed) {
    OnDisconnectMouth(fixed);
    fixed->OnDisconnectMouth(this);
    fixed->connectingMouth = nullptr;
  }
  connectingMouth = nullptr;
}

void MoveAbleMouth::Fields(FieldTable<MoveAbleMouth>& t) {
  WaterMouth::Fields(t);
  t.Field("canMove", &MoveAbleMouth::canMove);
}

SLUICE_REGISTER_COMPONENT(MoveAbleMouth);

}  // namespace sluice
