#pragma once
// LocalAdPanel: the full-screen ad of the local ad network, built with the UI toolkit: a dark curtain
// that blocks touches, a title, a countdown label (`label_countdown`) and a close button
// (`btn_close`). The countdown runs in real time, so a paused game (time scale 0) does not stop it.
// For a rewarded ad, the countdown running out earns the reward; the close button works at any time
// and closes the ad. The panel reports both to its provider and destroys its own object on closing.

#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_label.h"
#include "services/local_ad_provider.h"

namespace sluice {

class World;

class LocalAdPanel : public Component {
  SLUICE_COMPONENT(LocalAdPanel)
 public:
  // Drawn above every screen.
  static constexpr int kSortingOrder = 10000;

  // Builds the panel as a new root object of `world` (kept across scene loads) and returns it.
  static LocalAdPanel* Open(World& world, std::weak_ptr<LocalAdProvider> provider, LocalAdProvider::Kind kind,
                            float countdownSeconds);

  // Closes the ad (the close button's action).
  void Close();
  // The provider is going away: the panel stays until closed but reports nothing.
  void Detach() { provider_.reset(); }

  float SecondsLeft() const { return secondsLeft_; }
  bool Earned() const { return earned_; }
  Button* CloseButton() const { return close_.Get(); }
  UiLabel* Countdown() const { return countdown_.Get(); }

  void Update() override;

 private:
  void ShowCountdown();

  std::weak_ptr<LocalAdProvider> provider_;
  LocalAdProvider::Kind kind_ = LocalAdProvider::Kind::Interstitial;
  float secondsLeft_ = 0;
  bool earned_ = false;
  bool closed_ = false;
  Ref<UiLabel> countdown_;
  Ref<Button> close_;
};

}  // namespace sluice
