// MoveablePipe's motion while exactly one end is plugged in: the free end follows the finger, keeps
// to the length band and bend sector around the anchor, turns toward an accepting mouth and springs
// back when let go; and the shake sequence that wiggles the head until the pipe effect first plays.

#include "core/map.h"
#include "engine/game_object.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "pipes/moveable_pipe.h"
#include "pipes/pipe_geometry.h"

namespace sluice {

namespace {
// The point one unit behind the anchor's opening, toward the body.
Vec3 AimPoint(const MoveAbleMouth& anchor) {
  return anchor.Owner().Position() - anchor.Owner().Right() * MoveablePipe::kControlPointDistance;
}
}  // namespace

// The status names the plugged end: with duoi_ong_connect, duoiOng is the anchor and dauOng is
// free. On false one pointer may already be set, so callers must use neither.
bool MoveablePipe::Roles(MoveAbleMouth*& anchor, MoveAbleMouth*& free) const {
  switch (pipeStatus()) {
    case PIPE_STATUS::duoi_ong_connect:
      anchor = duoiOng.Get();
      free = dauOng.Get();
      return anchor && free;
    case PIPE_STATUS::dau_ong_connect:
      anchor = dauOng.Get();
      free = duoiOng.Get();
      return anchor && free;
    default:
      return false;
  }
}

bool MoveablePipe::IsHintLevel() const {
  const Map* map = parentMap();
  return map && map->isHint;
}

// The direction starts at the point behind the anchor's opening, not at the anchor itself, so the
// end turns as if the tube left the opening straight.
void MoveablePipe::AimAwayFromAnchor(MoveAbleMouth& anchor, MoveAbleMouth& end) {
  Vec3 direction = (end.Owner().Position() - AimPoint(anchor)).Normalized();
  end.Owner().SetRotationZ(pipe_geometry::AimAngle(direction));
}

void MoveablePipe::OnHitPipe(Vec3 movePosition, bool isRotate) { Move({movePosition.x, movePosition.y, 0}, isRotate); }

// The position is set first because the aim and both limits read it back from the object. The aim
// therefore follows the requested point, not the limited one.
void MoveablePipe::Move(Vec3 movePosition, bool isRotate) {
  MoveAbleMouth *anchor = nullptr, *free = nullptr;
  if (!Roles(anchor, free)) return;
  free->Owner().SetPosition(movePosition);
  if (isRotate) AimAwayFromAnchor(*anchor, *free);
  LimitDistanceVer2();
  LimitAngleVer2();
}

void MoveablePipe::RotateMouthToConnectAbleMouth(const ImMoveAbleMouth* mouth) {
  MoveAbleMouth *anchor = nullptr, *free = nullptr;
  if (!mouth || !Roles(anchor, free)) return;
  // The right axis is set against the mouth's own, so the two openings face each other: a mouth
  // facing (1, 0) gives 180 degrees.
  free->Owner().SetRotationZ(pipe_geometry::AimAngle(-mouth->Owner().Right()));
}

void MoveablePipe::BackToIdle() {
  if (isMoving || IsHintLevel()) return;
  MoveAbleMouth *anchor = nullptr, *free = nullptr;
  if (!Roles(anchor, free)) return;
  Vec3 target = free == dauOng.Get() ? GetIdlePositionDauOng() : GetIdlePositionDuoiOng();
  // Each call covers only the share kSpringFactor of what is left, so the return needs repeated
  // calls.
  free->Owner().SetPosition(Vec3::Lerp(free->Owner().Position(), target, kSpringFactor));
  AimAwayFromAnchor(*anchor, *free);
}

void MoveablePipe::LimitDistanceVer2() {
  if (IsHintLevel()) return;
  MoveAbleMouth *anchor = nullptr, *free = nullptr;
  if (!Roles(anchor, free)) return;
  const Vec3 origin = anchor->Owner().Position();
  Vec3 offset = free->Owner().Position() - origin;
  if (offset.Length() > maxDistancePipe()) free->Owner().SetPosition(origin + offset.Normalized() * maxDistancePipe());
  // Measured again because the line above may have moved the end.
  offset = free->Owner().Position() - origin;
  if (offset.Length() < minDistancePipe()) free->Owner().SetPosition(origin + offset.Normalized() * minDistancePipe());
}

void MoveablePipe::LimitAngleVer2() {
  if (IsHintLevel()) return;
  MoveAbleMouth *anchor = nullptr, *free = nullptr;
  if (!Roles(anchor, free)) return;
  const Vec3 origin = anchor->Owner().Position();
  const Vec3 body = -anchor->Owner().Right();
  auto clampTo = [&](float edge) {
    // The length is clamped here too, so a turn onto a sector edge cannot leave the distance band.
    float length = Clamp(Vec3::Distance(origin, free->Owner().Position()), minDistancePipe(), maxDistancePipe());
    free->Owner().SetPosition(origin + pipe_geometry::Rotate(body, edge) * length);
  };
  // Angles are measured from the body direction, and exactly 180 counts as positive, so an end
  // straight in front of the opening goes to the maximum edge when that is below 180.
  if (pipe_geometry::SignedAngle(body, free->Owner().Position() - origin) > maxAnglePipe()) clampTo(maxAnglePipe());
  if (pipe_geometry::SignedAngle(body, free->Owner().Position() - origin) < minAnglePipe()) clampTo(minAnglePipe());
}

Sequence MoveablePipe::IeOnShakePipe() {
  int dir = 1;
  int count = 1;
  while (true) {
    // Both ends are looked up again after every wait, since either may have gone in the meantime.
    MoveAbleMouth* head = dauOng.Get();
    MoveAbleMouth* tail = duoiOng.Get();
    if (!head || !tail) co_return;
    const GameObject& t = tail->Owner();
    Vec3 target = t.Position() - t.Right() * kShakeReach + t.Up() * (static_cast<float>(dir) * kShakeSide);
    head->Owner().SetPosition(Vec3::Lerp(head->Owner().Position(), target, kShakeStepShare));
    ++count;
    co_await Wait::FixedStep();
    // Counting starts at 1 and rises before this test, so each side gets kShakeSideSteps steps:
    // with 3, count reaches 4 after the third step and the side flips.
    if (count >= kShakeSideSteps + 1) {
      dir = -dir;
      count = 1;
    }
  }
}

}  // namespace sluice
