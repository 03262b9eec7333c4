#pragma once
// MoveablePipe: an elastic pipe of a level, a hose with a mouth at each end (head dauOng, tail
// duoiOng). Liquid that enters one end leaves through the other.
//
// While exactly one end is plugged into a fixed mouth, that end is the anchor and the other the free
// end: the free end follows the finger (OnHitPipe), stays within the game's length band and bend
// sector around the anchor, turns toward a fixed mouth that would accept it and, when let go, springs
// back to its idle spot 1.5 units behind the anchor's opening. With both ends plugged in the pipe is
// locked onto its two fixed mouths (LockVer2); with none plugged in nothing moves it.
//
// Its body is a tube swept along a cubic Bezier curve from the tail to the head, rebuilt after every
// frame's updates (DrawPipeVer2); its two lines pulse while the head reports liquid (the pipe
// effect). The tube mesh lives outside the level's subtree, so the level shows, hides and destroys it
// (Map::ShowAllPipe, Map::DestroyAllPipe).
//
// Geometry: positions are world units in the x-y plane; an end's right axis points out through its
// opening and the body leaves the end along the negative right axis; rotations are about z, in
// degrees, counter-clockwise positive.
//
// Frame: Update runs the pipe effect; LateUpdate runs BackToIdle, LimitDistanceVer2,
// LimitAngleVer2, then DrawPipeVer2. The dragging and limits are in moveable_pipe_drag.cpp, the
// drawing and the effect in moveable_pipe_draw.cpp.

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/render/width_curve.h"
#include "engine/sequence.h"
#include "liquid/special_connect.h"

namespace sluice {

class BezierPath;
class ImMoveAbleMouth;
class LineRenderer;
class Map;
class MoveAbleMouth;
class SpriteRenderer;
class TubeMesh;

enum class MoveablePipe_Type : int32_t { One_Mouth = 0, Two_Mouth = 1 };
SLUICE_ENUM(MoveablePipe_Type, {"One_Mouth", MoveablePipe_Type::One_Mouth}, {"Two_Mouth", MoveablePipe_Type::Two_Mouth});
enum class PIPE_STATE : int32_t { free = 0, locked = 1 };
SLUICE_ENUM(PIPE_STATE, {"free", PIPE_STATE::free}, {"locked", PIPE_STATE::locked});
enum class PIPE_STATUS : int32_t { none = 0, dau_ong_connect = 1, duoi_ong_connect = 2, ca_hai_connect = 3 };
SLUICE_ENUM(PIPE_STATUS, {"none", PIPE_STATUS::none}, {"dau_ong_connect", PIPE_STATUS::dau_ong_connect},
            {"duoi_ong_connect", PIPE_STATUS::duoi_ong_connect}, {"ca_hai_connect", PIPE_STATUS::ca_hai_connect});

class MoveablePipe : public Component {
  SLUICE_COMPONENT(MoveablePipe)
 public:
  // Distance (world units) of a free end's idle spot behind the anchor's opening.
  static constexpr float kIdleDistance = 1.5f;
  // Distance (world units) of a Bezier control point behind its end's opening.
  static constexpr float kControlPointDistance = 1.0f;
  // Share of the remaining way to the idle spot covered in each frame of the spring-back.
  static constexpr float kSpringFactor = 0.1f;
  // Shake: the head swings toward a point this far along the tail's body direction and this far to
  // one side, by this share per physics step, changing side every kShakeSideSteps steps.
  static constexpr float kShakeReach = 3.0f;
  static constexpr float kShakeSide = 4.0f;
  static constexpr float kShakeStepShare = 0.2f;
  static constexpr int kShakeSideSteps = 10;
  // Line widths (world units) of the pipe effect: the flat width, the bulge of moveLine and the
  // breathing amplitudes of lockedLine at its start and end.
  static constexpr float kLineWidth = 0.67f;
  static constexpr float kPulseWidth = 0.85f;
  static constexpr float kBreathStart = 0.04f;
  static constexpr float kBreathEnd = 0.03f;
  // Game seconds the pulse goes on after the head stops reporting liquid.
  static constexpr float kPulseAfterglow = 0.05f;
  // Number of points of lockedLine.
  static constexpr int kLockedLinePoints = 4;
  // Grey (r = g = b) of the tail sprite of a one-mouth pipe (level authoring).
  static constexpr float kOneMouthTailGrey = 0.6509434f;

  // ---- authored ----
  // Two_Mouth: either end may be grabbed; One_Mouth: only the head.
  MoveablePipe_Type type = MoveablePipe_Type::Two_Mouth;
  // The head starts plugged into the fixed mouth found at tranformCheckInit (Map::GeneraInitConnect).
  bool isConnectInitial = false;
  Ref<GameObject> tranformCheckInit;
  Ref<MoveAbleMouth> dauOng;
  Ref<MoveAbleMouth> duoiOng;
  // Carried with the level; read by nothing.
  std::vector<SpecialConnect> specialConnects;
  // Spine point objects, each with a sprite (hidden on creation); their count is moveLine's point
  // count.
  std::vector<Ref<GameObject>> trans;
  // The pulsing lines (the pipe effect sets their width curves) and the head's line (the input
  // controller raises its drawing order while the pipe is held).
  Ref<LineRenderer> moveLine;
  Ref<LineRenderer> lockedLine;
  Ref<LineRenderer> dauOngLine;
  // The sprites of the head and the tail.
  Ref<SpriteRenderer> renderDauOng;
  Ref<SpriteRenderer> renderDuoiOng;
  // The tube's path (local space of its object); the same object carries the TubeMesh.
  Ref<BezierPath> tubePath;
  // Start the shake sequence before the first frame.
  bool isShake = false;

  // ---- state ----
  // The width curves last built for moveLine and lockedLine by the pipe effect.
  WidthCurve test, test2;
  // Phases of the pipe effect: timerCount in cycles along moveLine, timerCount2 in degrees.
  float timerCount = 0, timerCount2 = 0;
  // The pipe effect is showing.
  bool isPlayPipeEffect = false;
  // The running shake sequence (stopped for good when the pipe effect first plays).
  SequenceHandle corouShake;
  // The player holds one of this pipe's ends (set and cleared by the input controller).
  bool isMoving = false;

  // ---- derived ----
  // locked exactly when both ends are connected.
  PIPE_STATE pipeState() const;
  PIPE_STATUS pipeStatus() const;
  // The nearest Map at or above the pipe, looked up on every call; null outside a level.
  Map* parentMap() const;
  // The game controller's limits (Game::minDistance .. maxAngle), read on every call; the game's
  // initial values when there is no game controller. World units and degrees.
  float minDistancePipe() const;
  float maxDistancePipe() const;
  float minAnglePipe() const;
  float maxAnglePipe() const;
  // The head's rest spot while only the tail is plugged in: tail - tail right x kIdleDistance.
  Vec3 GetIdlePositionDauOng() const;
  // The tail's rest spot while only the head is plugged in: head - head right x kIdleDistance.
  Vec3 GetIdlePositionDuoiOng() const;
  // World positions of the head and the tail (the origin for a missing end).
  Vec3 localPositionDauOng() const;
  Vec3 localPositionDuoiOng() const;
  // The end's world position minus its right axis x kControlPointDistance: the Bezier control points.
  Vec3 localDirectionDauOng() const;
  Vec3 localDirectionDuoiOng() const;
  // The tube mesh generator on the path's object (found on first use, then kept), or null.
  TubeMesh* tubeMesh();

  // ---- connection model ----
  // The other end: the tail for the head, the head for any other argument.
  MoveAbleMouth* GetFriendMouth(const MoveAbleMouth* caller) const;
  // False for the single plugged end of a half-plugged pipe (the anchor); true for every other end.
  bool checkCanMove(const MoveAbleMouth* hitMouth) const;
  // Both ends lose their connection and list only each other.
  void ResetPipe();
  // With both ends plugged in, snaps each end onto its fixed mouth's connectPosition facing opposite
  // to that mouth's right axis; otherwise logs "Lock Pipe but connectingImMoveAbleMouth is null" and
  // moves nothing.
  void LockVer2();

  // ---- dragging and limits (only with exactly one end plugged in) ----
  // Move with (x, y, 0) of `movePosition` (world units).
  void OnHitPipe(Vec3 movePosition, bool isRotate);
  // Puts the free end at `movePosition`, aims it away from the anchor when `isRotate`, then applies
  // the length and bend limits.
  void Move(Vec3 movePosition, bool isRotate);
  // Turns the free end to point straight into `mouth` (as it sits once plugged in); keeps its position.
  void RotateMouthToConnectAbleMouth(const ImMoveAbleMouth* mouth);
  // Spring-back: unless held or in a hint level, moves the free end kSpringFactor of the way to its
  // idle spot and aims it away from the anchor.
  void BackToIdle();
  // Keeps the free end between minDistancePipe and maxDistancePipe from the anchor (not in a hint level).
  void LimitDistanceVer2();
  // Keeps the free end within [minAnglePipe, maxAnglePipe] degrees of the anchor's body direction
  // (not in a hint level); a clamped end lands on the sector's edge inside the length band.
  void LimitAngleVer2();
  // Swings the head from side to side, one move per physics step, until stopped.
  Sequence IeOnShakePipe();

  // ---- drawing and effect ----
  // Sets the path's four points (tail, behind the tail, behind the head, head; world positions
  // converted to the path's local space) and rebuilds the tube.
  void DrawPipeVer2();
  // One frame of the pulse: two bulges travel along moveLine, lockedLine breathes.
  void PlayPiPeEffect();
  // Both lines flat at kLineWidth.
  void StopPipeEffect();
  // Waits kPulseAfterglow game seconds, then clears isPlayPipeEffect.
  Sequence IeStopPipeEffect();
  // v - 1 when v > 1, else v.
  static float KeepRange(float value);

  // ---- engine handlers ----
  // Hides the spine point sprites and sizes the lines.
  void Awake() override;
  // Flat path; starts the shake when isShake.
  void Start() override;
  // The pipe effect.
  void Update() override;
  // BackToIdle, LimitDistanceVer2, LimitAngleVer2, DrawPipeVer2.
  void LateUpdate() override;

  // Level authoring (only while the parent level's isBuilding is set): tail tint and canMove from the
  // type, the check marker shown exactly when isConnectInitial.
  void OnEditorChangeValue();

  // The pipe belongs to a level shown as the hint view's copy (its Map's isHint).
  bool IsHintLevel() const;

  static void Fields(FieldTable<MoveablePipe>& t);

 private:
  // The plugged end and the free end while exactly one end is plugged in; false otherwise.
  bool Roles(MoveAbleMouth*& anchor, MoveAbleMouth*& free) const;
  // Aims `end`'s right axis along the direction from the anchor's aim point to `end`.
  static void AimAwayFromAnchor(MoveAbleMouth& anchor, MoveAbleMouth& end);

  Ref<TubeMesh> _tubeMesh;
};

}  // namespace sluice
