#pragma once
// LevelUI: one level button of the level selection: its number, lock, completion and current-level
// marks and its stars, drawn from the player's progress; a click on an unlocked level loads it.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class SelectLevelUI;
class UiLabel;

class LevelUI : public Component {
  SLUICE_COMPONENT(LevelUI)
 public:
  Ref<SelectLevelUI> selectLevelUI;
  int levelOrder = 1;  // authored, 1 to 150
  bool isUnlock = false;

  Ref<UiLabel> label_level;
  Ref<GameObject> sprite_levelCompleted, sprite_currentLevel, sprite_lockLevel, sprite_lock, starGroup;
  Ref<GameObject> lightStar1, lightStar2, lightStar3;

  // Points the button's DragForwarder at the selection's scroll view, so a drag on it scrolls the
  // grid.
  void Start() override;
  // The lock, number, marks and stars for the level's progress.
  void UpdateState();
  // The light stars for the level's best star count: the first when 1 or more, the second when 2 or
  // more, the third at 3.
  void SetLevelStar();
  // Bound to the button's click: logs the level number; an unlocked level plays the click sound and
  // loads. A locked one does nothing. The selection's canClick is not consulted.
  void SelectThis();

  static void Fields(FieldTable<LevelUI>& t);
};

}  // namespace sluice
