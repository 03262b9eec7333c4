/*
 * Registers the sprite component, whose data the header declares.
 */
#include "engine/ui/ui_sprite.h"

namespace sluice {

SLUICE_REGISTER_COMPONENT(UiSprite);

}  // namespace sluice
