#include "engine/ui/panel.h"

namespace sluice {

SLUICE_REGISTER_COMPONENT(Panel);

}  // namespace sluice
