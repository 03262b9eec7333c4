#include "engine/ui/ui_label.h"

namespace sluice {

SLUICE_REGISTER_COMPONENT(UiLabel);

}  // namespace sluice
