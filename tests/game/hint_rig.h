#pragma once
// The game scene of game_fixture.h with what the hint flow needs: the HUD's hint widgets and
// buttons, the settings screen, the hint view (HintController with its curtain and camera) and the
// local ad network with no load delay. The fixture levels HintDuel (two elastic pipes, a player, an
// enemy, a turn budget of 5) and HintProbe are levels 1 and 2.

#include <memory>
#include <string>
#include <vector>

#include "characters/character.h"
#include "engine/camera.h"
#include "engine/ui/tweens.h"
#include "game_fixture.h"
#include "hints/hint_controller.h"
#include "hints/hint_parameter.h"
#include "pipes/gameplay_controller.h"
#include "progress/data_player.h"
#include "services/ads_manager.h"
#include "services/local_ad_panel.h"
#include "services/local_ad_provider.h"
#include "ui/setting_ui.h"

namespace sluice::testing {

constexpr float kFrame = 1.0f / 60.0f;
// Real seconds of the local rewarded video's countdown.
constexpr float kAdCountdown = 2;

class HintRig : public ::testing::Test {
 protected:
  HintRig() : library_(FixtureRoot()) {
    library_.MakeCurrent();
    store_->MakeCurrent();
  }
  ~HintRig() override { provider_.reset(); }

  // Builds the scene with level 1 to 3 = HintDuel, HintProbe, a missing template; the start frame
  // has run and the first ads are loaded.
  void Build(AdFill fill = AdFill::Fill) {
    scene_ = GameScene::Build(world_, {"levels/HintDuel", "levels/HintProbe", "levels/Missing"});
    hud_ = scene_.hud;
    GameObject* panel = &hud_->panel->Owner();
    hud_->label_currentlevel = world_.CreateObject("label_currentlevel", panel)->AddComponent<UiLabel>();
    pause_ = world_.CreateObject("btn_Pause", panel);
    hintGroup_ = world_.CreateObject("Hint", panel);
    hud_->lable_hintCount = world_.CreateObject("lable_hintCount", hintGroup_)->AddComponent<UiLabel>();
    hud_->btn_UseHint = world_.CreateObject("btn_UseHint", hintGroup_);
    hud_->btn_WatchAdsHint = world_.CreateObject("btn_WatchAdsHint", hintGroup_);
    hud_->btn_freeHint = world_.CreateObject("btn_freeHint", hintGroup_);
    hud_->btn_CloseHint = world_.CreateObject("btn_CloseHint", panel);
    hud_->hidenObjectWhenHint = {pause_, hintGroup_};
    settings_ = GameScene::MakeScreen<SettingUI>(world_, hud_->Owner().Parent(), "Settings");
    settings_->btnHome = world_.CreateObject("btnHome", &settings_->panel->Owner());
    settings_->btnHome->SetActive(false);

    GameObject* view = world_.CreateObject("HintController");
    hints_ = view->AddComponent<HintController>();
    GameObject* curtain = world_.CreateObject("Curtain", view);
    curtain->AddComponent<Panel>()->alpha = 0;
    TweenAlpha* fade = curtain->AddComponent<TweenAlpha>();
    fade->from = 1;
    fade->to = 0;
    fade->duration = 0.5f;
    hints_->taBlackPurdah = fade;
    hints_->hintCamera = world_.CreateObject("Hint Camera", view)->AddComponent<Camera>();
    hud_->hintController = hints_;

    records_ = std::make_shared<HintParameter>();
    scene_.data->hintParameter = AssetRef<HintParameter>(records_);

    provider_ = std::make_shared<LocalAdProvider>(LocalAdProvider::Settings{fill, 0, kAdCountdown});
    QuilletBridge::instance->ads->SetProvider(provider_);
    Settle();  // the start frame: the SDK initialises
    Settle();  // the first ads are requested (and, with no delay, loaded)
    Settle();
  }
  // One frame after everything the ad network's worker had to say has been said.
  void Settle() {
    if (provider_) provider_->WaitIdle();
    world_.Step(kFrame);
  }
  // Real (and game) seconds in frames of 1/60 s.
  void Run(double seconds) { world_.RunFor(seconds, kFrame); }

  Map* Live() const { return scene_.game->currentPlayingMap.Get(); }
  bool Control() const { return GameplayController::Instance()->canControl; }
  // The hint copies in the world (a hint copy is any Map with isHint).
  int HintCopies() {
    int n = 0;
    for (Map* map : world_.FindObjectsOfType<Map>())
      if (map->isHint) ++n;
    return n;
  }
  // Which hint buttons are on, as "use", "video", "free" joined by spaces.
  std::string Offered() const {
    std::string out;
    auto add = [&out](const Ref<GameObject>& o, const char* name) {
      if (o && o->IsActiveSelf()) out += out.empty() ? name : std::string(" ") + name;
    };
    add(hud_->btn_UseHint, "use");
    add(hud_->btn_WatchAdsHint, "video");
    add(hud_->btn_freeHint, "free");
    return out;
  }
  bool HudWidgetsOn() const { return pause_->IsActiveSelf() && hintGroup_->IsActiveSelf(); }
  bool HudWidgetsOff() const { return !pause_->IsActiveSelf() && !hintGroup_->IsActiveSelf(); }
  bool CloseButtonOn() const { return hud_->btn_CloseHint->IsActiveSelf(); }

  AssetLibrary library_;
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  World world_;
  GameScene scene_;
  InGameUI* hud_ = nullptr;
  SettingUI* settings_ = nullptr;
  HintController* hints_ = nullptr;
  GameObject* pause_ = nullptr;
  GameObject* hintGroup_ = nullptr;
  std::shared_ptr<HintParameter> records_;
  std::shared_ptr<LocalAdProvider> provider_;
};

}  // namespace sluice::testing
