#include "liquid/move_able_mouth.h"

#include "engine/game_object.h"
#include "engine/render/particle_effect.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/liquid_tank.h"
#include "liquid/water_pool.h"
#include "pipes/moveable_pipe.h"

namespace sluice {

void MoveAbleMouth::Awake() { moveablePipe = Owner().GetComponentInParent<MoveablePipe>(true); }

void MoveAbleMouth::Connect(ImMoveAbleMouth* mouth) {
  OnConnectWithMouth(mouth);
  connectingMouth = mouth;
  mouth->OnConnectWithMouth(this);
  mouth->connectingMouth = this;
  mouth->PlayFX_connect();
  if (MoveablePipe* pipe = moveablePipe.Get()) pipe->LockVer2();
}

void MoveAbleMouth::Disconnect() {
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
