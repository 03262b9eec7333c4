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
  // Played when a pipe end is plugged in (PlayFX_connect); may be none.
  Ref<ParticleEffect> FX_connect;
  Ref<GameObject> otherSprayWaterTransform;  // authored; read by nothing
  Ref<Collider> col;                         // authored; read by nothing
  // A pipe end may be plugged in here.
  bool canConnect = true;

  // Forgets every link: no connecting mouth, an empty connection list.
  void ResetMouth();
  // The connect effect. (Plays once particle effects exist; until then it does nothing.)
  void PlayFX_connect();
  // Level build: attaches the pipe of a pipe end found within 0.1 of this mouth (and no farther
  // than 0.5 from it).
  void CheckMoveAbleMouthToConnect();
  // Moves the pipe's root to 0.5930002 along this mouth's right axis, turns it along that axis and
  // joins its tail to this mouth both ways (no checks, no effect, no lock).
  void MakeOriginConnectWithMoveablePipe(MoveablePipe* pipe);
  // Level build: joins (one way) every foreign fixed mouth within 0.3.
  void CheckImMoveAbleMouthToConnect();
  void MakeOriginConnectWithImMoveableMouth(ImMoveAbleMouth* mouth);

  static void Fields(FieldTable<ImMoveAbleMouth>& t);
};

}  // namespace sluice
