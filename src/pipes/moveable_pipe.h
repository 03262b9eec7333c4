#pragma once
// MoveablePipe: an elastic pipe of a level, with a mouth at each end (head dauOng, tail duoiOng).
// This file holds the pipe record, its connection states, the reset at level build and the lock on
// the second plug; dragging, limits and drawing come with the pipes' own work. Its tube mesh lives
// outside the level's subtree, so the level shows, hides and destroys it (Map::ShowAllPipe,
// Map::DestroyAllPipe).

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class BezierPath;
class Map;
class MoveAbleMouth;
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
  MoveablePipe_Type type = MoveablePipe_Type::Two_Mouth;
  // The head starts plugged into the fixed mouth found at tranformCheckInit (Map::GeneraInitConnect).
  bool isConnectInitial = false;
  Ref<GameObject> tranformCheckInit;
  Ref<MoveAbleMouth> dauOng;
  Ref<MoveAbleMouth> duoiOng;
  // The tube's path; the same object carries the TubeMesh.
  Ref<BezierPath> tubePath;
  bool isShake = false;
  // The player holds one of this pipe's ends.
  bool isMoving = false;

  // locked exactly when both ends are connected.
  PIPE_STATE pipeState() const;
  PIPE_STATUS pipeStatus() const;
  Map* parentMap() const;
  // The tube mesh generator on the path's object (found on first use), or null.
  TubeMesh* tubeMesh();

  // The other end: the tail for the head, the head for any other argument.
  MoveAbleMouth* GetFriendMouth(const MoveAbleMouth* caller) const;
  // The single plugged end of a half-plugged pipe cannot be grabbed; every other end can.
  bool checkCanMove(const MoveAbleMouth* hitMouth) const;
  // Both ends lose their connection and list only each other.
  void ResetPipe();
  // With both ends plugged in, snaps each end onto its fixed mouth's connectPosition facing opposite
  // to that mouth; otherwise logs "Lock Pipe but connectingImMoveAbleMouth is null" and moves nothing.
  void LockVer2();

  static void Fields(FieldTable<MoveablePipe>& t);

 private:
  Ref<TubeMesh> _tubeMesh;
};

}  // namespace sluice
