/*
 * Appends hint records without checking for a repeated id, and finds them by linear search, so an
 * earlier record hides a later duplicate.
 */
#include "hints/hint_parameter.h"

namespace sluice {

const std::vector<PipeParameter>* HintParameter::GetPipeParam(int mapid) const {
  for (const MapHint& hint : mapHints)
    if (hint.mapId == mapid) return &hint.param;
  return nullptr;
}

void HintParameter::CreateAndAddHint(int id, std::vector<PipeParameter> param) {
  mapHints.emplace_back(id, std::move(param));
}

SLUICE_REGISTER_ASSET(HintParameter);

}  // namespace sluice
