#include "pipes/moveable_pipe.h"

#include "core/map.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/bezier_path.h"
#include "engine/render/tube_mesh.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_mouth.h"

namespace sluice {

PIPE_STATE MoveablePipe::pipeState() const {
  return pipeStatus() == PIPE_STATUS::ca_hai_connect ? PIPE_STATE::locked : PIPE_STATE::free;
}

PIPE_STATUS MoveablePipe::pipeStatus() const {
  bool head = dauOng && dauOng->isConnect();
  bool tail = duoiOng && duoiOng->isConnect();
  if (head && tail) return PIPE_STATUS::ca_hai_connect;
  if (head) return PIPE_STATUS::dau_ong_connect;
  if (tail) return PIPE_STATUS::duoi_ong_connect;
  return PIPE_STATUS::none;
}

Map* MoveablePipe::parentMap() const { return Owner().GetComponentInParent<Map>(true); }

TubeMesh* MoveablePipe::tubeMesh() {
  if (!_tubeMesh)
    if (BezierPath* path = tubePath.Get()) _tubeMesh = path->Owner().GetComponent<TubeMesh>();
  return _tubeMesh.Get();
}

MoveAbleMouth* MoveablePipe::GetFriendMouth(const MoveAbleMouth* caller) const {
  return caller == dauOng.Get() ? duoiOng.Get() : dauOng.Get();
}

bool MoveablePipe::checkCanMove(const MoveAbleMouth* hitMouth) const {
  PIPE_STATUS status = pipeStatus();
  if (hitMouth == dauOng.Get() && status == PIPE_STATUS::dau_ong_connect) return false;
  if (hitMouth == duoiOng.Get() && status == PIPE_STATUS::duoi_ong_connect) return false;
  return true;
}

void MoveablePipe::ResetPipe() {
  MoveAbleMouth* head = dauOng.Get();
  MoveAbleMouth* tail = duoiOng.Get();
  if (head) {
    head->connectingMouth = nullptr;
    head->connectWaterMouth.clear();
    if (tail) head->connectWaterMouth.emplace_back(tail);
  }
  if (tail) {
    tail->connectingMouth = nullptr;
    tail->connectWaterMouth.clear();
    if (head) tail->connectWaterMouth.emplace_back(head);
  }
}

void MoveablePipe::LockVer2() {
  MoveAbleMouth* ends[2] = {dauOng.Get(), duoiOng.Get()};
  if (!ends[0] || !ends[1] || !ends[0]->connectingMouth || !ends[1]->connectingMouth) {
    Log::Info("Lock Pipe but connectingImMoveAbleMouth is null");
    return;
  }
  for (MoveAbleMouth* end : ends) {
    WaterMouth* fixed = end->connectingMouth.Get();
    GameObject* seat = fixed->connectPosition.Get();
    end->Owner().SetPosition(seat ? seat->Position() : fixed->Owner().Position());
    Vec3 facing = -fixed->Owner().Right();
    end->Owner().SetRotationZ(SignedAngle({1, 0}, facing.xy()));
  }
}

void MoveablePipe::Fields(FieldTable<MoveablePipe>& t) {
  t.Field("type", &MoveablePipe::type).Field("isConnectInitial", &MoveablePipe::isConnectInitial)
      .Field("tranformCheckInit", &MoveablePipe::tranformCheckInit).Field("dauOng", &MoveablePipe::dauOng)
      .Field("duoiOng", &MoveablePipe::duoiOng).Field("tubePath", &MoveablePipe::tubePath)
      .Field("isShake", &MoveablePipe::isShake);
}

SLUICE_REGISTER_COMPONENT(MoveablePipe);

}  // namespace sluice
