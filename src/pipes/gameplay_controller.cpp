#include "pipes/gameplay_controller.h"

#include "engine/camera.h"
#include "liquid/move_able_mouth.h"
#include "pipes/moveable_pipe.h"

namespace sluice {

void GameplayController::SetControl(bool control) {
  canConnect = true;
  canControl = control;
  hitMoveableMouth = nullptr;
  hitPipe = nullptr;
  Flag = false;
}

void GameplayController::DelayCanControl(float waitTime) { StartSequence(IeDelayCanControl(waitTime)); }

Sequence GameplayController::IeDelayCanControl(float waitTime) {
  canControl = false;
  co_await Wait::Seconds(waitTime);
  canControl = true;
}

void GameplayController::Fields(FieldTable<GameplayController>& t) {
  Knamespace::Singleton<GameplayController>::Fields(t);
  t.Field("mainCamera", &GameplayController::mainCamera).Field("canControl", &GameplayController::canControl)
      .Field("canConnect", &GameplayController::canConnect);
}

SLUICE_REGISTER_COMPONENT(GameplayController);

}  // namespace sluice
