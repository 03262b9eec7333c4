/*
 * Registers the record's three fields by name for the engine's field table.
 */
#include "liquid/special_connect.h"

#include "liquid/im_move_able_mouth.h"

namespace sluice {

void SpecialConnect::Fields(FieldTable<SpecialConnect>& t) {
  t.Field("imMoveAbleMouth", &SpecialConnect::imMoveAbleMouth).Field("v1", &SpecialConnect::v1)
      .Field("v2", &SpecialConnect::v2);
}

}  // namespace sluice
