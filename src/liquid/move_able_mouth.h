#pragma once
// MoveAbleMouth: one end of an elastic pipe (its head dauOng or its tail duoiOng).

#include <vector>

#include "liquid/water_mouth.h"

namespace sluice {

class MoveablePipe;
class ImMoveAbleMouth;

class MoveAbleMouth : public WaterMouth {
  SLUICE_COMPONENT(MoveAbleMouth)
 public:
  // Radius (world units) around this end searched for fixed mouths to plug into.
  static constexpr float kCandidateRadius = 1.0f;
  // A fixed mouth is offered only while the angle (degrees) between the direction from the anchor to
  // it and its negated right axis is below this.
  static constexpr float kMaxOfferAngle = 140.0f;
  // Radius (world units) around this end in which a glass wall ("RemoveCheat" tag) is touched.
  static constexpr float kGlassRadius = 0.3f;
  // Tag of the glass walls' colliders.
  static constexpr const char* kGlassTag = "RemoveCheat";

  // The elastic pipe this end belongs to; found on creation (nearest at or above the mouth).
  Ref<MoveablePipe> moveablePipe;
  // The player may grab this end (false on the tail of a one-mouth pipe).
  bool canMove = true;

  void Awake() override;

  // The fixed mouths this end could plug into now, in overlap-query order: free ones with canConnect,
  // within kCandidateRadius, that face the anchor (the fixed mouth the pipe's other end is plugged
  // into) by less than kMaxOfferAngle. Empty when the other end is not plugged in (no anchor).
  std::vector<ImMoveAbleMouth*> GetAroundWaterMouth() const;
  // The target offered to the player: the nearest candidate (3D distance between positions; equal
  // distances keep the earlier one), or null.
  ImMoveAbleMouth* GetMouthConnectAble() const;
  // A collider tagged kGlassTag lies within kGlassRadius of this end.
  bool CheckCheat() const;
  // Plugs this end into `mouth`: links both ways, plays the mouth's connect effect and locks the pipe
  // when its other end is plugged in too. Raises nothing.
  void Connect(ImMoveAbleMouth* mouth);
  // Unplugs this end (links removed both ways). Precondition: it is connected.
  void Disconnect();

  static void Fields(FieldTable<MoveAbleMouth>& t);

 private:
  // GetAroundWaterMouth into `out` (cleared first).
  void CollectAroundWaterMouth(std::vector<ImMoveAbleMouth*>& out) const;
};

}  // namespace sluice
