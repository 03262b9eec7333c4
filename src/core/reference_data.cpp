/*
 * Registers ReferenceData, whose members are all inline, as an asset type.
 */
#include "core/reference_data.h"

namespace sluice {
SLUICE_REGISTER_ASSET(ReferenceData);
}  // namespace sluice
