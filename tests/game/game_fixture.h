#pragma once
// A game scene built in code for the game-flow tests: Game with its HUD, end screen, rating prompt
// and screen root, the game data, the background controller and the services gateway, over the
// fixture documents in tests/game/fixtures and a preference store of the test's choosing.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/background_controller.h"
#include "core/game.h"
#include "core/k_game_data.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/store.h"
#include "engine/ui/panel.h"
#include "engine/ui/ui_label.h"
#include "engine/world.h"
#include "services/quillet_bridge.h"
#include "ui/end_game_ui.h"
#include "ui/game_ui.h"
#include "ui/in_game_ui.h"
#include "ui/rating_ui.h"

namespace sluice::testing {

inline std::filesystem::path FixtureRoot() { return std::filesystem::path(SLUICE_TEST_DIR) / "game" / "fixtures"; }

struct GameScene {
  Game* game = nullptr;
  InGameUI* hud = nullptr;
  UiLabel* timeLabel = nullptr;
  UiLabel* turnLabel = nullptr;
  EndGameUI* end = nullptr;
  RatingUI* rating = nullptr;
  KGameData* data = nullptr;
  BackgroundController* backgrounds = nullptr;
  std::vector<GameObject*> backdrops;

  // Builds the scene in the current world. `levels` is the catalogue, level n at index n - 1.
  static GameScene Build(World& world, const std::vector<std::string>& levels) {
    GameScene s;
    world.CreateObject("Services")->AddComponent<QuilletBridge>();
    s.data = world.CreateObject("KGameData")->AddComponent<KGameData>();
    s.data->backgroundStyles = {{0, "", "", ""}, {1, "", "", ""}, {2, "", "", ""}};
    GameObject* bg = world.CreateObject("Backgrounds");
    s.backgrounds = bg->AddComponent<BackgroundController>();
    for (int i = 0; i < 3; ++i) {
      s.backdrops.push_back(world.CreateObject("bg" + std::to_string(i), bg));
      s.backgrounds->bgs.emplace_back(s.backdrops.back());
    }

    GameObject* ui = world.CreateObject("UI");
    UIController* root = ui->AddComponent<UIController>();
    s.hud = MakeScreen<InGameUI>(world, ui, "HUD");
    s.timeLabel = world.CreateObject("label_time", &s.hud->panel->Owner())->AddComponent<UiLabel>();
    s.turnLabel = world.CreateObject("label_turn", &s.hud->panel->Owner())->AddComponent<UiLabel>();
    s.hud->label_time = s.timeLabel;
    s.hud->label_turn = s.turnLabel;
    s.end = MakeScreen<EndGameUI>(world, ui, "EndGame");
    s.rating = MakeScreen<RatingUI>(world, ui, "Rating");

    auto catalogue = std::make_shared<ReferenceData>();
    catalogue->stringOfMaps = levels;
    s.game = world.CreateObject("Game")->AddComponent<Game>();
    s.game->referenceData = AssetRef<ReferenceData>(catalogue);
    s.game->uiController = root;
    s.game->inGameUI = s.hud;
    s.game->ratingUI = s.rating;
    return s;
  }

  // A screen whose panel is a child object, hidden until shown (no fade tween: the tests do not
  // look at alpha).
  template <class T>
  static T* MakeScreen(World& world, GameObject* parent, const std::string& name) {
    T* screen = world.CreateObject(name, parent)->AddComponent<T>();
    GameObject* panel = world.CreateObject(name + "Panel", &screen->Owner());
    screen->panel = panel->AddComponent<Panel>();
    panel->SetActive(false);
    return screen;
  }

  int ActiveBackdrop() const {
    int active = -1;
    for (size_t i = 0; i < backdrops.size(); ++i)
      if (backdrops[i]->IsActiveSelf()) active = active == -1 ? static_cast<int>(i) : -2;
    return active;
  }
};

// Runs frames of 1/60 s for `seconds` of game time.
inline void RunSeconds(World& world, double seconds) {
  const double until = world.GetTime().time + seconds;
  while (world.GetTime().time < until) world.Step(1.0f / 60.0f);
}

}  // namespace sluice::testing
