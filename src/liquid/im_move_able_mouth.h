#pragma once
// ImMoveAbleMouth: a mouth fixed in the level (an opening of a fixed pipe piece), into which the
// ends of elastic pipes are plugged.

#include "liquid/water_mouth.h"

namespace sluice {

class Collider;
class MoveablePipe;
class ParticleEffect;

class ImMoveAbleMouth : public WaterMouth {
  SLUICE_COMPONENT(ImMoveAbleMouth)
 public:
  // Level build: a pipe end is attached when its collider lies within kAttachRadius of this mouth
  // and its object no farther than kAttachMaxDistance from it (world units).
  static constexpr float kAttachRadius = 0.1f;
  static constexpr float kAttachMaxDistance = 0.5f;
  // An attached pipe's root sits this far (world units) along this mouth's right axis.
  static constexpr float kPipeRootOffset = 0.5930002f;
  // Level build: foreign fixed mouths within this radius (world units) are joined to this one.
  static constexpr float kTouchRadius = 0.3f;

  // Played when a pipe end is plugged in (PlayFX_connect); may be none.
  Ref<ParticleEffect> FX_connect;
  Ref<GameObject> otherSprayWaterTransform;  // authored; read by nothing
  Ref<Collider> col;                         // authored; read by nothing
  // A pipe end may be plugged in here.
  bool canConnect = true;

  // Forgets every link: no connecting mouth, an empty connection list.
  void ResetMouth();
  // Turns FX_connect's particles by the angle between the world up axis and this mouth's right
  // axis, then plays it. Nothing without FX_connect.
  void PlayFX_connect();
  // Level build: attaches the pipe of the first pipe end found (see kAttachRadius), by its tail.
  void CheckMoveAbleMouthToConnect();
  // Moves the pipe's root to kPipeRootOffset along this mouth's right axis, turns it along that axis
  // and joins its tail to this mouth both ways (no checks, no effect, no lock), whichever end lay here.
  void MakeOriginConnectWithMoveablePipe(MoveablePipe* pipe);
  // Level build: joins (one way) every foreign fixed mouth within kTouchRadius.
  void CheckImMoveAbleMouthToConnect();
  // Joins `mouth` one way (connectingMouth and connectWaterMouth), unless it is this mouth or
  // already listed.
  void MakeOriginConnectWithImMoveableMouth(ImMoveAbleMouth* mouth);

  static void Fields(FieldTable<ImMoveAbleMouth>& t);
};

}  // namespace sluice
