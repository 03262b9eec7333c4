#pragma once
// BackKey: the back key of the game scene (Escape, the phone's back button). Each press goes to the
// topmost shown screen (a GameUI whose panel is active and which is not leaving, the one drawn on top
// of the others). When that screen's click gate is closed it is busy (a decided level waiting for its
// end screen, the end screen's reveal) and the press does nothing; otherwise the screen goes back one
// step through its OnBack. When it has nothing to go back to, or no screen is shown, the game closes,
// as it does when its window is closed (Platform::RequestQuit).

#include "engine/component.h"
#include "engine/reflect.h"

namespace sluice {

class GameUI;

class BackKey : public Component {
  SLUICE_COMPONENT(BackKey)
 public:
  void Update() override;

  // The screen a press would go to, or none.
  GameUI* TopmostShownScreen() const;

  static void Fields(FieldTable<BackKey>&) {}
};

}  // namespace sluice
