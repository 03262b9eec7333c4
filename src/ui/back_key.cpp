#include "ui/back_key.h"

#include <unordered_map>

#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"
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

GameUI* BackKey::TopmostShownScreen() const {
  World& world = GetWorld();
  std::unordered_map<const GameObject*, GameUI*> shown;
  for (GameUI* screen : world.FindObjectsOfType<GameUI>()) {
    Panel* panel = screen->panel.Get();
    if (!screen->IsLeaving() && panel && panel->Owner().IsActiveInHierarchy()) shown[&panel->Owner()] = screen;
  }
  if (shown.empty()) return nullptr;
  // Drawing order: the roots by sorting order, then each root's tree in hierarchy order.
  UiSystem& ui = UiSystem::Of(world);
  GameUI* top = nullptr;
  for (UiRoot* root : ui.SortedRoots())
    VisitUi(*root, ui.ScreenSize(), [&](const UiNode& node) {
      if (auto it = shown.find(node.object); it != shown.end()) top = it->second;
      return true;
    });
  return top;
}

SLUICE_REGISTER_COMPONENT(BackKey);

}  // namespace sluice
