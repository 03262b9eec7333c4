/*
 * Brings the level buttons, the star total and the scroll position in line with stored progress
 * whenever the selection opens. Awake updates every button once, and each Show then revisits those
 * up to the frontier that DataPlayer reports. The same frontier picks the row to scroll to, and
 * leaving goes either into a level or back to the main menu.
 */
#include "ui/select_level_ui.h"

#include <algorithm>
#include <string>

#include "core/game.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/grid.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_action.h"
#include "engine/ui/ui_label.h"
#include "progress/data_player.h"
#include "ui/level_ui.h"
#include "ui/main_menu_ui.h"

namespace sluice {

void SelectLevelUI::Awake() {
  GameUI::Awake();
  for (const Ref<LevelUI>& level : levelUIs)
    if (LevelUI* l = level.Get()) l->UpdateState();
}

void SelectLevelUI::Show() {
  GameUI::Show();
  UpdateStateAllLevel();
  UpdateAllStar();
  ScrollToCurrentLevel();
}

void SelectLevelUI::UpdateStateAllLevel() {
  const int frontier = DataPlayer::CurrentPlayingLevel();
  for (const Ref<LevelUI>& level : levelUIs) {
    LevelUI* l = level.Get();
    if (!l) continue;
    // Stopping here relies on levelUIs being in rising levelOrder; the buttons after it keep the
    // state they already had.
    if (l->levelOrder > frontier) break;
    l->UpdateState();
  }
}

void SelectLevelUI::UpdateAllStar() {
  if (UiLabel* l = label_AllStar.Get()) l->SetText(std::to_string(DataPlayer::GetAllStar()) + "/" + std::to_string(kMaxStars));
}

void SelectLevelUI::ScrollToCurrentLevel() {
  // Integer division counts rows from 0: level 4 gives row 0, level 5 gives row 1, so y = 251 -
  // 385 = -134 and c = 4 - 251 = -247.
  const int row = (DataPlayer::CurrentPlayingLevel() - 1) / kButtonsPerRow;
  float y = kRowHeight * static_cast<float>(row) + kFirstRowY;
  Log::Info(std::to_string(static_cast<int>(y)));
  y = std::clamp(y, kMinScrollY, kMaxScrollY);
  float c = kFirstRowClip - kRowHeight * static_cast<float>(row);
  Log::Info(std::to_string(static_cast<int>(c)));
  // Row 0 gives c = 4, which is lowered to -4 here.
  c = std::clamp(c, kMinClipY, kMaxClipY);
  ScrollView* view = scrollView.Get();
  if (!view) return;
  // Stopped before the move, so that a leftover fling does not carry the view off the chosen row.
  view->StopMomentum();
  view->Owner().SetLocalPosition({0, y, 0});
  if (Panel* p = view->Owner().GetComponent<Panel>()) p->clipOffset = {0, c};
}

void SelectLevelUI::LoadLevel(int levelOrder) {
  GameUI::Hide();
  if (Game* game = Game::Instance.Get()) game->LoadMap(levelOrder);
  if (MainMenuUI* menu = mainMenuUI()) menu->Hide();
}

void SelectLevelUI::ClickBack() {
  if (!canClick) return;
  PlaySound_Click();
  if (MainMenuUI* menu = mainMenuUI()) menu->Show();
  GameUI::Hide();
}

bool SelectLevelUI::OnBack() {
  ClickBack();
  return true;
}

void SelectLevelUI::Fields(FieldTable<SelectLevelUI>& t) {
  GameUI::Fields(t);
  t.Field("levelUIs", &SelectLevelUI::levelUIs).Field("grid", &SelectLevelUI::grid)
      .Field("scrollView", &SelectLevelUI::scrollView).Field("label_AllStar", &SelectLevelUI::label_AllStar);
}

SLUICE_REGISTER_COMPONENT(SelectLevelUI);
SLUICE_UI_ACTION(SelectLevelUI, ClickBack);

}  // namespace sluice
