#pragma once
// BackKey: the back key of the game scene (Escape, the phone's back button). Each press asks the
// topmost shown screen (a GameUI whose click gate is open and whose panel is active, the one drawn on
// top of the others) to go back one step through its OnBack; when it has nothing to go back to, or no
// screen is shown, the game closes, as it does when its window is closed (Platform::RequestQuit).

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
