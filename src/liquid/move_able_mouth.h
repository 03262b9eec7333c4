#pragma once
// MoveAbleMouth: one end of an elastic pipe (its head dauOng or its tail duoiOng).

#include "liquid/water_mouth.h"

namespace sluice {

class MoveablePipe;
class ImMoveAbleMouth;

class MoveAbleMouth : public WaterMouth {
  SLUICE_COMPONENT(MoveAbleMouth)
 public:
  // The elastic pipe this end belongs to; found on creation.
  Ref<MoveablePipe> moveablePipe;
  // The player may grab this end (false on the tail of a one-mouth pipe).
  bool canMove = true;

  void Awake() override;
  // Plugs this end into `mouth`: links both ways, plays the mouth's connect effect and locks the pipe
  // when its other end is plugged in too. Raises nothing.
  void Connect(ImMoveAbleMouth* mouth);
  // Unplugs this end. Precondition: it is connected.
  void Disconnect();

  static void Fields(FieldTable<MoveAbleMouth>& t);
};

}  // namespace sluice
