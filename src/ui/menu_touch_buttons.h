#pragma once
// Button_Start and Btn_SelectLevel: the two menu buttons that are touchable scene objects rather than
// UI buttons. Each sits beside a TouchHandler on its object and follows its touches: a touch down over
// the object sets `flag` (while the class's static canClick is true), leaving the object clears it,
// and a touch up over it while `flag` is set calls the menu's ClickPlay (Button_Start) or
// ClickSelectLevel (Btn_SelectLevel), whose own canClick gate then applies. A touch that goes down on
// the object, slides off and is released elsewhere therefore does nothing.

#include "engine/component.h"
#include "engine/notification.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class MainMenuUI;

template <class Self>
class MenuTouchButton : public Component {
 public:
  // Per class; nothing in the game sets it false.
  static inline bool canClick = true;

  Ref<MainMenuUI> mainMenuUI;
  // A touch went down on the object and has not left it.
  bool flag = false;

  void ResetFlag() { flag = false; }

  void OnTouchDown() {
    if (canClick) flag = true;
  }
  void OnTouchExit() { flag = false; }
  void OnTouchUp();

  // Follows the TouchHandler on the same object (none: the object is not touchable).
  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<Component> handler_;
  Notification<>::Token down_ = 0, exit_ = 0, up_ = 0;
};

class Button_Start : public MenuTouchButton<Button_Start> {
  SLUICE_COMPONENT(Button_Start)
 public:
  // The menu's ClickPlay.
  void Act();
  static void Fields(FieldTable<Button_Start>& t);
};

class Btn_SelectLevel : public MenuTouchButton<Btn_SelectLevel> {
  SLUICE_COMPONENT(Btn_SelectLevel)
 public:
  // The menu's ClickSelectLevel.
  void Act();
  static void Fields(FieldTable<Btn_SelectLevel>& t);
};

}  // namespace sluice
