#include "ui/back_key.h"

#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/world.h"
#include "ui/game_ui.h"

namespace sluice {

void BackKey::Update() {
  if (!Input::BackPressed()) return;
  GameUI* screen = TopmostShownScreen();
  // A screen on top with its gate closed is busy (a decided level before its end screen, the end
  // screen's reveal): the press waits for nothing and closes nothing.
  if (screen && !screen->canClick) return;
  if (screen && screen->OnBack()) return;
  Log::Info("BackKey: nothing to go back to, closing the game");
  Platform::RequestQuit();
}

GameUI* BackKey::TopmostShownScreen() const { return GameUI::TopmostShown(GetWorld(), false); }

SLUICE_REGISTER_COMPONENT(BackKey);

}  // namespace sluice
