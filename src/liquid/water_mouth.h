#pragma once
// WaterMouth: an opening through which liquid passes, the record every mouth shares. Its two kinds,
// MoveAbleMouth (one end of an elastic pipe) and ImMoveAbleMouth (a mouth fixed in the level), have
// their own files.
//
// Links: `connectWaterMouth` says who passes liquid to whom; `connectingMouth` says which mouth is
// plugged into this one (set in pairs, except the one-way joins of touching fixed mouths at build).
// The flow pass (CheckListVer2) carries the set of liquid kinds `sprayStatusS` along both, depth
// first; GetSprayStatus ranks a set into the one kind a mouth sprays, and Spray releases it once per
// frame through the droplet pool (water_mouth_spray.cpp).

#include <deque>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "liquid/spray_status.h"

namespace sluice {

class GiotNuoc;
class LiquidTank;
class Map;
class ParticleEffect;
class WaterPool;

class WaterMouth : public Component {
  SLUICE_COMPONENT(WaterMouth)
 public:
  // A liquid source (authored, or set by a tank) and the kind it emits.
  bool isStartMouth = false;
  SprayStatus startStatus = SprayStatus::none;
  std::vector<int> types;  // authored; read by nothing
  // Mouths this one passes liquid to directly.
  std::vector<Ref<WaterMouth>> connectWaterMouth;
  std::deque<Ref<GiotNuoc>> giotNuocs;     // made empty with the mouth; read by nothing
  std::vector<Ref<WaterMouth>> freeMouth;  // authored; read by nothing
  // The mouth plugged into this one, or none.
  Ref<WaterMouth> connectingMouth;
  // Where a plugged pipe end sits (fixed mouths).
  Ref<GameObject> connectPosition;
  float giotNuocCount = 0;  // authored; read by isHaveWater
  bool isDebug = false;
  std::vector<Ref<WaterMouth>> groupWaterMouth;  // authored; read by isHaveWater
  float timerCount = 0;        // authored; read by nothing
  Ref<WaterPool> waterPool;     // authored; read by nothing (droplets come from WaterPool::Instance)
  float test = 0;               // authored; read by nothing
  // The liquids that reach this mouth (a set: no duplicates); rebuilt by the flow pass.
  std::vector<SprayStatus> sprayStatusS;
  // Origin (position) and axes (right: spray direction, up: jitter) of the spray.
  Ref<GameObject> sprayDirection;
  bool isTriggerMouth = false;
  bool isTriggerOn = false;
  bool isImpacted = false;
  Ref<LiquidTank> parentTank;
  TemplateRef giotNuocTemplate;  // authored droplet template; read by nothing
  // The smoke spray effect of this mouth.
  Ref<ParticleEffect> smokeParticle;
  // The smoke spray is running.
  bool isSprayingSmoke = false;

  // The nearest Map above the mouth; cached once found.
  Map* parentMap();
  // connectingMouth is set (and its object still exists).
  bool isConnect() const { return static_cast<bool>(connectingMouth); }
  // connectWaterMouth in order, then connectingMouth when set and not already listed; a new list.
  std::vector<WaterMouth*> GetAllConnectWaterMouth() const;
  // `mouth` is in `list` (by identity).
  static bool ListContains(const std::vector<Ref<WaterMouth>>& list, const WaterMouth* mouth);

  void OnConnectWithMouth(WaterMouth* mouth);
  void OnDisconnectMouth(WaterMouth* mouth);

  // ---- flow ----
  // A fresh set: {none} for a mouth that is not a start mouth, {startStatus} for a start mouth that
  // is not a trigger mouth or is one that is on, empty for a trigger mouth that is off.
  void ResetListSprayStatus();
  void AddSprayStatusToList(SprayStatus status);
  // Adds startStatus when the mouth is not a trigger mouth, or is one that is on.
  void StartMouthToSprayStatus();
  // One depth-first propagation from this mouth, sharing `checkedList` with the whole recursion.
  void CheckListVer2(std::vector<Ref<WaterMouth>>& checkedList);
  // The kind this mouth sprays: purple > acid > poison > (lavie with smoke: poison) > lavie > smoke.
  SprayStatus GetSprayStatus() const;
  static SprayStatus Rank(const std::vector<SprayStatus>& set);
  // Some member of groupWaterMouth exists and has giotNuocCount > 0.
  bool isHaveWater() const;

  // ---- spraying (once per frame, from the level) ----
  // Half the width (world units) of the strip across the spray direction that droplets leave from.
  static constexpr float kSprayError = 0.3f;
  // A droplet's launch acceleration is frame time (s) x this x its forceMultiplier, for one step.
  static constexpr float kSprayAcceleration = 1000.0f;
  // Nothing in a hint copy; a connected mouth only stops its smoke; otherwise the ranked kind: a
  // liquid releases one droplet of its pool, smoke runs the smoke effect, none stops it.
  void Spray();
  // One droplet of pool `tag` from sprayDirection, jittered across it by up to `error` each way.
  void SprayWater(const std::string& tag, float error);
  // Plays smokeParticle unless it is playing already (logs "NAME SpraySmoke").
  void SpraySmoke();
  // Stops smokeParticle if this mouth started it (logs "StopSpraySmoke"); live particles live on.
  void StopSpraySmoke();

  template <class S>
  static void Fields(FieldTable<S>& t) {
    t.Field("isStartMouth", &WaterMouth::isStartMouth).Field("startStatus", &WaterMouth::startStatus)
        .Field("types", &WaterMouth::types).Field("connectWaterMouth", &WaterMouth::connectWaterMouth)
        .Field("freeMouth", &WaterMouth::freeMouth).Field("connectPosition", &WaterMouth::connectPosition)
        .Field("giotNuocCount", &WaterMouth::giotNuocCount).Field("isDebug", &WaterMouth::isDebug)
        .Field("groupWaterMouth", &WaterMouth::groupWaterMouth).Field("sprayDirection", &WaterMouth::sprayDirection)
        .Field("timerCount", &WaterMouth::timerCount).Field("waterPool", &WaterMouth::waterPool)
        .Field("test", &WaterMouth::test).Field("isTriggerMouth", &WaterMouth::isTriggerMouth)
        .Field("parentTank", &WaterMouth::parentTank).Field("giotNuocTemplate", &WaterMouth::giotNuocTemplate)
        .Field("smokeParticle", &WaterMouth::smokeParticle);
  }

 private:
  Ref<Map> _parentmap;
};

}  // namespace sluice
