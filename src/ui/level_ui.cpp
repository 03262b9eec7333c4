/*
 * Draws one level button from the player's progress and loads its level on a click. UpdateState
 * reads DataPlayer afresh and keeps only isUnlock, which SelectThis tests later. UpdateState
 * therefore has to run before an unlocked button accepts clicks, and again after progress changes.
 * Start only links dragging to the selection's scroll view.
 */
#include "ui/level_ui.h"

#include <string>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/drag_forwarder.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_action.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "progress/data_player.h"
#include "services/sound_and_music_controller.h"
#include "ui/select_level_ui.h"

namespace sluice {

namespace {
void SetActive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.Get()) o->SetActive(active);
}

// Switches a light star and redraws its sprite (disabled and enabled again).
void SetStar(const Ref<GameObject>& star, bool lit) {
  GameObject* o = star.Get();
  if (!o) return;
  o->SetActive(lit);
  if (UiSprite* sprite = o->GetComponent<UiSprite>()) {
    sprite->SetEnabled(false);
    sprite->SetEnabled(true);
  }
}
}  // namespace

void LevelUI::Start() {
  DragForwarder* drag = Owner().GetComponent<DragForwarder>();
  SelectLevelUI* selection = selectLevelUI.Get();
  if (drag && selection) drag->scrollView = selection->scrollView;
}

void LevelUI::UpdateState() {
  isUnlock = DataPlayer::IsUnlockedLevel(levelOrder);
  if (UiLabel* l = label_level.Get()) {
    l->SetText(std::to_string(levelOrder));
    // Switches the label's whole object, so a locked level shows no number although the text is
    // already set.
    l->Owner().SetActive(isUnlock);
  }
  SetActive(sprite_levelCompleted, DataPlayer::IsCompletedLevel(levelOrder));
  SetActive(sprite_currentLevel, DataPlayer::IsCurrentLevel(levelOrder));
  // On for locked and unlocked levels alike; sprite_lock below is the one that follows the lock
  // state.
  SetActive(sprite_lockLevel, true);
  SetActive(sprite_lock, !isUnlock);
  SetActive(starGroup, isUnlock);
  SetLevelStar();
}

void LevelUI::SetLevelStar() {
  // A count of 0 lights none, 1 the first star, 2 the first two and 3 all of them.
  const int s = DataPlayer::GetStarOfLevel(levelOrder);
  SetStar(lightStar1, s > 0);
  SetStar(lightStar2, s > 1);
  SetStar(lightStar3, s == 3);
}

void LevelUI::SelectThis() {
  Log::Info(std::to_string(levelOrder));
  if (!isUnlock) return;
  if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) sound->PlayClick();
  if (SelectLevelUI* selection = selectLevelUI.Get()) selection->LoadLevel(levelOrder);
}

void LevelUI::Fields(FieldTable<LevelUI>& t) {
  // The upper bound is DataPlayer::kLastLevel, so the declared range follows that constant when it
  // changes.
  t.Field("selectLevelUI", &LevelUI::selectLevelUI)
      .Field("levelOrder", &LevelUI::levelOrder).Range(1, DataPlayer::kLastLevel)
      .Field("label_level", &LevelUI::label_level).Field("sprite_levelCompleted", &LevelUI::sprite_levelCompleted)
      .Field("sprite_currentLevel", &LevelUI::sprite_currentLevel)
      .Field("sprite_lockLevel", &LevelUI::sprite_lockLevel).Field("sprite_lock", &LevelUI::sprite_lock)
      .Field("starGroup", &LevelUI::starGroup).Field("lightStar1", &LevelUI::lightStar1)
      .Field("lightStar2", &LevelUI::lightStar2).Field("lightStar3", &LevelUI::lightStar3);
}

SLUICE_REGISTER_COMPONENT(LevelUI);
SLUICE_UI_ACTION(LevelUI, SelectThis);

}  // namespace sluice
