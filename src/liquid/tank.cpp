/*
 * Registers the component and its single field, the droplet list.
 */
#include "liquid/tank.h"

#include "liquid/giot_nuoc.h"

namespace sluice {

void Tank::Fields(FieldTable<Tank>& t) { t.Field("giotNuocs", &Tank::giotNuocs); }

SLUICE_REGISTER_COMPONENT(Tank);

}  // namespace sluice
