/*
 * Registers LiquidProperty as an asset type; its fields are declared in the header.
 */
#include "liquid/liquid_property.h"

namespace sluice {
SLUICE_REGISTER_ASSET(LiquidProperty);
}  // namespace sluice
