/*
 * Keeps one controller reachable through Instance: whichever wakes last takes the place, and a
 * different previous holder is destroyed.
 */
#include "ui/tutorial_controller.h"

#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

Ref<TutorialController> TutorialController::Instance;

void TutorialController::Awake() {
  if (TutorialController* older = Instance.Get(); older && older != this) GetWorld().Destroy(older);
  Instance = this;
}

void TutorialController::StartTutorial() { Log::Info("StartTutorial"); }

SLUICE_REGISTER_COMPONENT(TutorialController);

}  // namespace sluice
