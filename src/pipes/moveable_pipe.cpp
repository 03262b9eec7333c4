/*
 * Holds the connection state, resting spots and frame order of a hose with two ends. Whether the
 * pipe is free, half plugged or locked is never stored: it is worked out from the two mouths on
 * each call, so plugging or unplugging a mouth is enough to change it. ResetPipe and LockVer2 are
 * the parts that write to the ends, one clearing their links and the other seating them. The
 * limits come from the game on each read.
 */
#include "pipes/moveable_pipe.h"

#include "core/game.h"
#include "core/map.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/bezier_path.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tube_mesh.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "pipes/pipe_geometry.h"

namespace sluice {

namespace {
const Game* Controller() { return Game::Instance.Get(); }
}  // namespace

PIPE_STATE MoveablePipe::pipeState() const {
  return pipeStatus() == PIPE_STATUS::ca_hai_connect ? PIPE_STATE::locked : PIPE_STATE::free;
}

// Both ends are tested first, since either single-end test would also match a locked pipe. A
// missing end counts as unplugged.
PIPE_STATUS MoveablePipe::pipeStatus() const {
  bool head = dauOng && dauOng->isConnect();
  bool tail = duoiOng && duoiOng->isConnect();
  if (head && tail) return PIPE_STATUS::ca_hai_connect;
  if (head) return PIPE_STATUS::dau_ong_connect;
  if (tail) return PIPE_STATUS::duoi_ong_connect;
  return PIPE_STATUS::none;
}

Map* MoveablePipe::parentMap() const { return Owner().GetComponentInParent<Map>(true); }

float MoveablePipe::minDistancePipe() const {
  return Controller() ? Controller()->minDistance : Game::kInitialMinDistance;
}
float MoveablePipe::maxDistancePipe() const {
  return Controller() ? Controller()->maxDistance : Game::kInitialMaxDistance;
}
float MoveablePipe::minAnglePipe() const { return Controller() ? Controller()->minAngle : Game::kInitialMinAngle; }
float MoveablePipe::maxAnglePipe() const { return Controller() ? Controller()->maxAngle : Game::kInitialMaxAngle; }

// The anchor's body leaves it along its negative right axis, so the rest spot lies that way: a
// tail at (4, 2) with right axis (1, 0) gives (2.5, 2). A missing tail gives the origin.
Vec3 MoveablePipe::GetIdlePositionDauOng() const {
  const MoveAbleMouth* tail = duoiOng.Get();
  return tail ? tail->Owner().Position() - tail->Owner().Right() * kIdleDistance : Vec3{};
}

Vec3 MoveablePipe::GetIdlePositionDuoiOng() const {
  const MoveAbleMouth* head = dauOng.Get();
  return head ? head->Owner().Position() - head->Owner().Right() * kIdleDistance : Vec3{};
}

Vec3 MoveablePipe::localPositionDauOng() const { return dauOng ? dauOng->Owner().Position() : Vec3{}; }
Vec3 MoveablePipe::localPositionDuoiOng() const { return duoiOng ? duoiOng->Owner().Position() : Vec3{}; }

// Placing the control point straight behind the opening makes the curve leave the head in line
// with it: a head at (4, 2) with right axis (1, 0) gives (3, 2).
Vec3 MoveablePipe::localDirectionDauOng() const {
  return dauOng ? dauOng->Owner().Position() - dauOng->Owner().Right() * kControlPointDistance : Vec3{};
}

Vec3 MoveablePipe::localDirectionDuoiOng() const {
  return duoiOng ? duoiOng->Owner().Position() - duoiOng->Owner().Right() * kControlPointDistance : Vec3{};
}

TubeMesh* MoveablePipe::tubeMesh() {
  // A failed lookup is not kept, so the search is repeated on later calls until a mesh is found.
  if (!_tubeMesh)
    if (BezierPath* path = tubePath.Get()) _tubeMesh = path->Owner().GetComponent<TubeMesh>();
  return _tubeMesh.Get();
}

MoveAbleMouth* MoveablePipe::GetFriendMouth(const MoveAbleMouth* caller) const {
  return caller == dauOng.Get() ? duoiOng.Get() : dauOng.Get();
}

// On a locked pipe either end may go, because the other one then becomes the anchor. The
// restriction of a one-mouth pipe is not tested here; it lives in the tail's canMove.
bool MoveablePipe::checkCanMove(const MoveAbleMouth* hitMouth) const {
  PIPE_STATUS status = pipeStatus();
  if (hitMouth == dauOng.Get() && status == PIPE_STATUS::dau_ong_connect) return false;
  if (hitMouth == duoiOng.Get() && status == PIPE_STATUS::duoi_ong_connect) return false;
  return true;
}

// Rebuilding the lists from empty makes repeated calls harmless and drops links to fixed mouths,
// while the link that carries liquid through the hose is put back. Lists held by the fixed mouths
// themselves are not touched.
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
  // Everything is checked before the first move, so the pipe is not left with just one end seated.
  if (!ends[0] || !ends[1] || !ends[0]->connectingMouth || !ends[1]->connectingMouth) {
    Log::Info("Lock Pipe but connectingImMoveAbleMouth is null");
    return;
  }
  for (MoveAbleMouth* end : ends) {
    WaterMouth* fixed = end->connectingMouth.Get();
    // A fixed mouth authored without a seat marker seats the end on the mouth itself.
    GameObject* seat = fixed->connectPosition.Get();
    end->Owner().SetPosition(seat ? seat->Position() : fixed->Owner().Position());
    // The openings must face each other: a fixed mouth with right axis (0, 1) gives the end a
    // right axis of (0, -1).
    end->Owner().SetRotationZ(pipe_geometry::AimAngle(-fixed->Owner().Right()));
  }
}

void MoveablePipe::Awake() {
  for (const Ref<GameObject>& point : trans)
    if (point)
      if (auto* sprite = point->GetComponent<SpriteRenderer>()) sprite->SetEnabled(false);
  // The count includes empty entries of trans, although the loop above skips them.
  if (LineRenderer* line = moveLine.Get()) line->SetPositionCount(static_cast<int>(trans.size()));
  if (LineRenderer* line = lockedLine.Get()) line->SetPositionCount(kLockedLinePoints);
}

void MoveablePipe::Start() {
  if (BezierPath* path = tubePath.Get()) path->SetFlat(true);
  // The handle is kept so that the shake can be stopped later.
  if (isShake) corouShake = StartSequence(IeOnShakePipe());
}

// The spring-back moves the free end first, the limits then correct it, and drawing comes last so
// that the tube is built from the final positions. This also brings a dragged end back within
// limits after the controller's Update has moved it.
void MoveablePipe::LateUpdate() {
  BackToIdle();
  LimitDistanceVer2();
  LimitAngleVer2();
  DrawPipeVer2();
}

// Outside level building this returns at once, so the tail's canMove and tint keep their stored
// values during play.
void MoveablePipe::OnEditorChangeValue() {
  Map* map = parentMap();
  if (!map || !map->isBuilding) return;
  const bool twoMouths = type == MoveablePipe_Type::Two_Mouth;
  if (SpriteRenderer* tail = renderDuoiOng.Get())
    tail->color = twoMouths ? Color{1, 1, 1, 1} : Color{kOneMouthTailGrey, kOneMouthTailGrey, kOneMouthTailGrey, 1};
  if (MoveAbleMouth* tail = duoiOng.Get()) tail->canMove = twoMouths;
  if (GameObject* marker = tranformCheckInit.Get()) marker->SetActive(isConnectInitial);
}

void MoveablePipe::Fields(FieldTable<MoveablePipe>& t) {
  // Only authored fields are listed; effect phases, width curves and isMoving start from their
  // defaults.
  t.Field("type", &MoveablePipe::type).Field("isConnectInitial", &MoveablePipe::isConnectInitial)
      .Field("tranformCheckInit", &MoveablePipe::tranformCheckInit).Field("dauOng", &MoveablePipe::dauOng)
      .Field("duoiOng", &MoveablePipe::duoiOng).Field("specialConnects", &MoveablePipe::specialConnects)
      .Field("trans", &MoveablePipe::trans).Field("moveLine", &MoveablePipe::moveLine)
      .Field("lockedLine", &MoveablePipe::lockedLine).Field("dauOngLine", &MoveablePipe::dauOngLine)
      .Field("renderDauOng", &MoveablePipe::renderDauOng).Field("renderDuoiOng", &MoveablePipe::renderDuoiOng)
      .Field("tubePath", &MoveablePipe::tubePath).Field("isShake", &MoveablePipe::isShake);
}

SLUICE_REGISTER_COMPONENT(MoveablePipe);

}  // namespace sluice
