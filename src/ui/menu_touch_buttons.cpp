/*
 * Turns touches on a scene object into menu clicks. While enabled, a button is subscribed to its
 * TouchHandler's three events; down and exit maintain flag, and up calls the derived class's Act.
 */
#include "ui/menu_touch_buttons.h"

#include "engine/game_object.h"
#include "engine/ui/touch_handler.h"
#include "ui/main_menu_ui.h"

namespace sluice {

template <class Self>
void MenuTouchButton<Self>::OnTouchUp() {
  if (flag) static_cast<Self*>(this)->Act();
}

template <class Self>
void MenuTouchButton<Self>::OnEnable() {
  TouchHandler* touch = this->Owner().template GetComponent<TouchHandler>();
  if (!touch) return;
  // Remembered so that OnDisable unsubscribes from this same handler; the callbacks capture a raw
  // this.
  handler_ = touch;
  down_ = touch->onTouchDown.Subscribe([this] { OnTouchDown(); });
  exit_ = touch->onTouchExit.Subscribe([this] { OnTouchExit(); });
  up_ = touch->onTouchUp.Subscribe([this] { OnTouchUp(); });
}

template <class Self>
void MenuTouchButton<Self>::OnDisable() {
  if (auto* touch = static_cast<TouchHandler*>(handler_.Get())) {
    touch->onTouchDown.Unsubscribe(down_);
    touch->onTouchExit.Unsubscribe(exit_);
    touch->onTouchUp.Unsubscribe(up_);
  }
  handler_ = nullptr;
  // A touch held while the button is disabled must not count after it is enabled again.
  flag = false;
}

// The template's bodies are in this .cpp, so a further button class needs its own instantiation
// here to link.
template class MenuTouchButton<Button_Start>;
template class MenuTouchButton<Btn_SelectLevel>;

void Button_Start::Act() {
  if (MainMenuUI* menu = mainMenuUI.Get()) menu->ClickPlay();
}

void Btn_SelectLevel::Act() {
  if (MainMenuUI* menu = mainMenuUI.Get()) menu->ClickSelectLevel();
}

void Button_Start::Fields(FieldTable<Button_Start>& t) { t.Field("mainMenuUI", &Button_Start::mainMenuUI); }
void Btn_SelectLevel::Fields(FieldTable<Btn_SelectLevel>& t) { t.Field("mainMenuUI", &Btn_SelectLevel::mainMenuUI); }

SLUICE_REGISTER_COMPONENT(Button_Start);
SLUICE_REGISTER_COMPONENT(Btn_SelectLevel);

}  // namespace sluice
