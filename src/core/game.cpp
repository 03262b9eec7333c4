/*
 * Carries a level from its load to the end screen. LoadMap removes the old level, instantiates a
 * template, resets the counters and starts the clock. The live Map later calls back through
 * StartEndGameDelay, which waits and then lets Map::EndGame call Win or Lose. Both freeze input,
 * stop the clock and start a delayed sequence that removes the level and opens the end screen; Win
 * also saves progress first. The steps share currentPlayingMap, currentPlayingMapOrder,
 * connectCount and realTimePlay, so LoadMap must set these before play begins.
 */
#include "core/game.h"

#include <filesystem>

#include "core/background_controller.h"
#include "core/camera_controller.h"
#include "core/in_game_mission_controller.h"
#include "core/k_game_data.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "hints/hint_controller.h"
#include "liquid/water_pool.h"
#include "pipes/gameplay_controller.h"
#include "progress/data_player.h"
#include "services/quillet_bridge.h"
#include "ui/end_game_ui.h"
#include "ui/game_ui.h"
#include "ui/in_game_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/rating_ui.h"
#include "ui/tutorial_controller.h"

namespace sluice {

Ref<Game> Game::Instance;

namespace {
void SetControl(bool control) {
  if (GameplayController* input = GameplayController::Instance()) input->SetControl(control);
}
void DisableAllLiquid() {
  if (WaterPool* pool = WaterPool::Instance()) pool->DisableAllLiquid();
}
}  // namespace

// LoadMap passes playCount() + 1, so the sixth load writes 6, raises canShowRating and restarts
// the count at 0. The flag is not lowered here, so a win several loads later still finds it set.
void Game::setPlayCount(int v) {
  _playCount = v;
  if (v >= kLoadsPerRating) {
    canShowRating = true;
    _playCount = 0;
  }
}

std::string Game::GetStringOfLevel() const {
  int n = currentPlayingMapOrder;
  if (n <= 9) return "00" + std::to_string(n);
  if (n <= 99) return "0" + std::to_string(n);
  return std::to_string(n);
}

void Game::Awake() {
  // The comparison with this keeps an already registered object from destroying itself when Awake
  // runs on it.
  if (Game* older = Instance.Get(); older && older != this) GetWorld().Destroy(older);
  Instance = this;
  canShowRating = false;
  // Must run in Awake: in footage mode it sets the tutorial flag that Start reads to choose
  // between menu and tutorial.
  CheckBuildForVideo();
}

void Game::Start() {
  DataPlayer::UnlockedLevel(1);
  Time::SetTargetFrameRate(60);
  // A true flag leads to the main menu and a false one starts the tutorial, so the flag means the
  // tutorial needs no further showing.
  if (DataPlayer::IsPlayTutorial()) {
    if (UIController* ui = uiController.Get())
      if (MainMenuUI* menu = ui->mainMenuUI()) menu->Show();
  } else if (TutorialController* tutorial = tutorialController.Get()) {
    tutorial->StartTutorial();
  }
}

// In both branches isStateOn is assigned before CheckState, because CheckState only copies that
// flag to the listed objects. Footage mode starts with them hidden, and the first click on the
// button shows them.
void Game::CheckBuildForVideo() {
  if (isBuildForVideo) {
    for (int level = 1; level <= DataPlayer::kLastLevel; ++level) DataPlayer::UnlockedLevel(level);
    isStateOn = false;
    CheckState();
    if (GameObject* b = btn_ChangeState.Get()) b->SetActive(true);
    DataPlayer::SetIsPlayTutorial(true);
    healthMultiplier = 0.7f;
  } else {
    if (GameObject* b = btn_ChangeState.Get()) b->SetActive(false);
    isStateOn = true;
    CheckState();
    healthMultiplier = 1.0f;
  }
}

void Game::CheckState() {
  for (auto& o : hidenGameobjects)
    if (GameObject* g = o.Get()) g->SetActive(isStateOn);
}

void Game::ClickChangeState() {
  isStateOn = !isStateOn;
  CheckState();
}

// A name ending in ".json" is read as a template file and any other name is looked up in the
// library. The caller owns the placing of the copy: position, scale and activation are set in
// LoadMap, not here.
Map* Game::LoadMapFromString(const std::string& nameOfMap) {
  AssetLibrary& library = AssetLibrary::Current();
  std::shared_ptr<const Template> tmpl;
  if (nameOfMap.ends_with(".json")) {
    std::vector<std::string> faults;
    tmpl = library.LoadTemplateFile(nameOfMap, faults);
    // Faults are logged even when a template comes back. Only a null template ends the load.
    for (const std::string& f : faults) Log::Error(f);
  } else {
    tmpl = library.LoadTemplate(nameOfMap);
  }
  if (!tmpl) {
    Log::Error("LoadMapFromString: no level template '" + nameOfMap + "'");
    return nullptr;
  }
  GameObject* root = library.Instantiate(*tmpl);
  if (!root) return nullptr;
  Map* map = root->GetComponent<Map>();
  if (!map) {
    Log::Error("LoadMapFromString: '" + nameOfMap + "' has no Map at its root");
    // The copy is already in the scene, so it is removed at once rather than left there without an
    // owner. map is null here, and the return below passes that on as the failure.
    GetWorld().DestroyImmediate(root);
  }
  return map;
}

void Game::LoadMap(int mapOrder) {
  // The lookup comes before any teardown, so an unknown number leaves the running level playable.
  const std::string* name = referenceData ? referenceData->TemplateNameOf(mapOrder) : nullptr;
  if (!name) {
    Log::Error("LoadMap: level " + std::to_string(mapOrder) + " is not in the catalogue");
    return;
  }
  // A tutorial still running would go on moving the camera and the curtain over the new level.
  if (TutorialController* tutorial = tutorialController.Get(); tutorial && tutorial->IsRunning())
    tutorial->StopTutorial();
  DestroyMap();
  if (CameraController* cameras = CameraController::Instance()) cameras->SetCamPos();
  DisableAllLiquid();
  currentPlayingMapOrder = mapOrder;

  // Built after currentPlayingMapOrder is assigned, because GetStringOfLevel reads that field:
  // level 42 gives "level_load_042".
  const std::string event = "level_load_" + GetStringOfLevel();
  if (QuilletBridge* services = QuilletBridge::instance.Get()) services->LogEvent(event);
  Log::Info(event);

  Map* map = LoadMapFromString(*name);
  // Assigned even when null, so that a failed load does not leave the reference on the level being
  // destroyed. The early return then skips SetControl(true), and input stays frozen as DestroyMap
  // left it.
  currentPlayingMap = map;
  if (!map) return;
  GameObject& root = map->Owner();
  root.SetPosition({0, 0, 0});
  root.SetLocalScale({1, 1, 1});
  root.SetActive(true);

  InGameUI* hud = inGameUI.Get();
  if (hud) hud->Show();
  connectCount = 0;
  currentMission = map->inGameMission;
  if (hud) hud->SetTurn(0);

  if (!isTut) {
    // The old counter is stopped first; two running at once would both raise realTimePlay and the
    // clock would go at double speed. In the tutorial none is started, and one still running ends
    // itself when it sees isTut.
    if (countTimeHandle) StopSequence(countTimeHandle);
    countTimeHandle = StartSequence(IeCountTime());
  }

  if (KGameData* data = KGameData::Instance.Get(); data && !data->backgroundStyles.empty()) {
    int k = DataPlayer::CurrentStylebackground();
    // A stored index outside the list (the styles changed since it was written) starts the cycle
    // again rather than reading past the list.
    if (k < 0 || k >= static_cast<int>(data->backgroundStyles.size())) k = 0;
    const BackgroundStyleTexture& style = data->backgroundStyles[static_cast<size_t>(k)];
    if (BackgroundController* backgrounds = BackgroundController::Instance()) backgrounds->SetBackground(style);
    currentStyle = style;
    // Stores the next index without wrapping it; the range check above wraps it on the following
    // load. With three styles, index 2 is shown and 3 stored, and the next load turns 3 into 0.
    DataPlayer::SetCurrentStylebackground(k + 1);
  }

  SetControl(true);
  // Counted last, so a load that failed earlier does not bring the rating prompt closer.
  setPlayCount(playCount() + 1);
}

void Game::DestroyMap() {
  // A hint view opened on this level (the HUD's buttons answer for a moment after the request) goes
  // with it; else its copy would stay over the next level or the menu with nothing to close it.
  if (HintController* hints = HintController::Instance.Get()) hints->Discard();
  if (Map* map = currentPlayingMap.Get()) {
    // Destruction waits for the end of the frame, while LoadMap places the next level at the
    // origin in this same frame. Moving the old one away keeps the two from overlapping, which
    // matters for world-wide searches such as Map::GeneraInitConnect.
    map->Owner().SetPosition({100000, 0, 0});
    GetWorld().Destroy(&map->Owner());
  }
  DisableAllLiquid();
  SetControl(false);
}

void Game::ShowMap(bool isShow) {
  Map* map = currentPlayingMap.Get();
  if (!map) return;
  // The pipe meshes are switched through the pipes themselves, in addition to the root's active
  // state.
  map->ShowAllPipe(isShow);
  map->Owner().SetActive(isShow);
}

void Game::OnConnectPipe() {
  ++connectCount;
  if (InGameUI* hud = inGameUI.Get()) hud->SetTurn(connectCount);
  onConnectPipe.Raise();
}

Sequence Game::IeCountTime() {
  realTimePlay = 0;
  while (true) {
    if (isTut) co_return;
    if (!isEndGame) {
      ++realTimePlay;
      if (InGameUI* hud = inGameUI.Get()) hud->SetTime(realTimePlay);
    }
    co_await Wait::Seconds(1.0);
  }
}

// The hint view is closed before input is frozen, because closing it goes through HideHint, which
// turns canControl back on. In the reverse order the player could act during the end delay.
void Game::Win() {
  CloseHintView();
  ++winCount;
  InGameUI* hud = inGameUI.Get();
  if (hud) hud->canClick = false;
  SetControl(false);

  const int m = currentPlayingMapOrder;
  const int c = DataPlayer::CurrentPlayingLevel();
  // Uses c as read before the level advances below. With c = 5, winning level 5 compares the
  // standings of levels 4 and 5, while replaying level 3 gives level 4 for both, so no change is
  // shown.
  if (EndGameUI* end = uiController ? uiController->endGameUI() : nullptr) {
    end->oldIQPercent = DataPlayer::GetIQTopPercentOfLevel(c - 1);
    end->currentIQPercent = DataPlayer::GetIQTopPercentOfLevel(m < c ? c - 1 : c);
  }
  DataPlayer::CompletedLevel(m);
  DataPlayer::UnlockedLevel(m + 1);
  // Only a win on the current level moves it forward: with 5 current, winning 5 makes it 6 and
  // replaying 3 leaves it at 5.
  if (m == DataPlayer::CurrentPlayingLevel()) DataPlayer::SetCurrentPlayingLevel(DataPlayer::CurrentPlayingLevel() + 1);

  if (countTimeHandle) StopSequence(countTimeHandle);
  SetMissionProgress();
  StartSequence(IeWin());
  // The prompt opens at once, while IeWin is still waiting out kEndScreenDelay.
  if (canShowRating)
    if (RatingUI* rating = ratingUI.Get()) rating->Show();
}

// The level stays alive through the wait, which gives the win animation started by Map::EndGame
// time to play.
Sequence Game::IeWin() {
  co_await Wait::Seconds(kEndScreenDelay);
  DestroyMap();
  if (InGameUI* hud = inGameUI.Get()) hud->Hide();
  if (EndGameUI* end = uiController ? uiController->endGameUI() : nullptr) end->Show(true);
}

// Mirrors Win but records nothing: no completion, unlocking, stars or mission progress.
void Game::Lose() {
  CloseHintView();
  ++loseCount;
  if (InGameUI* hud = inGameUI.Get()) hud->canClick = false;
  if (countTimeHandle) StopSequence(countTimeHandle);
  SetControl(false);
  StartSequence(IeLose());
}

Sequence Game::IeLose() {
  co_await Wait::Seconds(kEndScreenDelay);
  DestroyMap();
  if (InGameUI* hud = inGameUI.Get()) hud->Hide();
  if (EndGameUI* end = uiController ? uiController->endGameUI() : nullptr) end->Show(false);
}

void Game::StartEndGameDelay(Map& map, bool isPlayerWin) { StartSequence(IeDelayCallEndGame(&map, isPlayerWin)); }

// The level is held as a Ref across the wait, since a plain pointer could be left dangling if
// another level is loaded meanwhile.
Sequence Game::IeDelayCallEndGame(Ref<Map> map, bool isPlayerWin) {
  co_await Wait::Seconds(Map::kEndGameDelay);
  if (Map* live = map.Get()) live->EndGame(isPlayerWin);
}

void Game::LoadHint() {
  ShowMap(false);
  DisableAllLiquid();
  if (HintController* hints = HintController::Instance.Get()) hints->ShowHint();
  if (GameplayController* input = GameplayController::Instance()) input->canControl = false;
}

void Game::HideHint() {
  if (HintController* hints = HintController::Instance.Get()) hints->HideHint();
  if (GameplayController* input = GameplayController::Instance()) input->canControl = true;
}

// A view opened by the HUD is closed through the HUD. Otherwise HideHint is called only if a view
// is open, because it would also switch input on.
void Game::CloseHintView() {
  InGameUI* hud = inGameUI.Get();
  if (hud && hud->showedHint) {
    hud->CloseHintView();  // through HideHint, and the HUD's widgets come back
    return;
  }
  if (HintController* hints = HintController::Instance.Get(); hints && hints->IsOpen()) HideHint();
}

// The values go in by position, whatever the type of each mission. With 12 seconds and 3
// connections against limits of 15 and 2, the time mission is done and the turn mission is not; a
// victory target of 2 or less adds the second star. The set is shared between attempts, so each
// win overwrites the last values.
void Game::SetMissionProgress() {
  InGameMissionController* missions = currentMission.Get();
  if (!missions) return;
  std::vector<InGameMission>& list = missions->inGameMissions;
  const int measured[InGameMissionController::kMissionCount] = {2, realTimePlay, connectCount};
  for (size_t i = 0; i < list.size() && i < InGameMissionController::kMissionCount; ++i) list[i].Progress = measured[i];
  int stars = missions->CountDone();
  // Writes only a higher count, so a poorer replay cannot take stars away.
  if (DataPlayer::GetStarOfLevel(currentPlayingMapOrder) < stars) DataPlayer::SetStarOfLevel(currentPlayingMapOrder, stars);
}

void Game::SetCamPos() {
  CameraController::Frame(mainCamera.Get(), {effectCamera.Get()}, {meshWithTexture.Get()});
}

void Game::Fields(FieldTable<Game>& t) {
  t.Field("referenceData", &Game::referenceData).Field("minDistance", &Game::minDistance)
      .Field("maxDistance", &Game::maxDistance).Field("minAngle", &Game::minAngle).Field("maxAngle", &Game::maxAngle)
      .Field("uiController", &Game::uiController).Field("mainCamera", &Game::mainCamera)
      .Field("effectCamera", &Game::effectCamera).Field("meshWithTexture", &Game::meshWithTexture)
      .Field("isEndGame", &Game::isEndGame).Field("inGameUI", &Game::inGameUI)
      .Field("tutorialController", &Game::tutorialController).Field("ratingUI", &Game::ratingUI)
      .Field("isBuildForVideo", &Game::isBuildForVideo).Field("btn_ChangeState", &Game::btn_ChangeState)
      .Field("hidenGameobjects", &Game::hidenGameobjects);
}

SLUICE_REGISTER_COMPONENT(Game);

}  // namespace sluice
