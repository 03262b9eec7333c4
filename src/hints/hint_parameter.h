#pragma once
// Hint records: per level, the pose of every elastic pipe in the solution. HintParameter is the
// authored data asset that holds them all (KGameData::hintParameter).

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"

namespace sluice {

// The solution pose of one elastic pipe: world positions and world Euler angles (degrees) of its
// tail (duoiOng) and head (dauOng) mouths.
struct PipeParameter {
  Vec3 duoiOngPos;
  Vec3 duoiOngAngle;
  Vec3 dauOngPos;
  Vec3 dauOngAngle;

  PipeParameter() = default;
  PipeParameter(Vec3 tailPos, Vec3 tailAngle, Vec3 headPos, Vec3 headAngle)
      : duoiOngPos(tailPos), duoiOngAngle(tailAngle), dauOngPos(headPos), dauOngAngle(headAngle) {}

  static void Fields(FieldTable<PipeParameter>& t) {
    t.Field("duoiOngPos", &PipeParameter::duoiOngPos).Field("duoiOngAngle", &PipeParameter::duoiOngAngle)
        .Field("dauOngPos", &PipeParameter::dauOngPos).Field("dauOngAngle", &PipeParameter::dauOngAngle);
  }
};

// The records of one level: `param` holds one entry per stored elastic pipe of the level, in order.
struct MapHint {
  std::string name;  // the level number as text, a label for authoring lists
  int mapId = 0;
  std::vector<PipeParameter> param;

  MapHint() = default;
  MapHint(int id, std::vector<PipeParameter> p) : name(std::to_string(id)), mapId(id), param(std::move(p)) {}

  static void Fields(FieldTable<MapHint>& t) {
    t.Field("name", &MapHint::name).Field("mapId", &MapHint::mapId).Field("param", &MapHint::param);
  }
};

class HintParameter : public DataAsset {
  SLUICE_ASSET(HintParameter)
 public:
  std::vector<MapHint> mapHints;

  // The `param` list of the first record whose mapId equals `mapid`, or nullptr when none has it.
  // The pointer stays valid while the asset is unchanged.
  const std::vector<PipeParameter>* GetPipeParam(int mapid) const;
  // Appends a record (authoring only).
  void CreateAndAddHint(int id, std::vector<PipeParameter> param);

  static void Fields(FieldTable<HintParameter>& t) { t.Field("mapHints", &HintParameter::mapHints); }
};

}  // namespace sluice
