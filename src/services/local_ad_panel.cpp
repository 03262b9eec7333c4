/*
 * Builds the local ad's screen and runs its countdown. Open assembles the widgets under one root
 * object and then fills in the panel's state; Update counts down and reports an earned reward, and
 * Close reports the end and destroys the root. Both reports go through a weak reference, so the
 * panel can outlast its provider.
 */
#include "services/local_ad_panel.h"

#include <cmath>
#include <string>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/world.h"

namespace sluice {

namespace {
// Sets the anchor and size on the rect first, then places the object at `position` with z 0.
GameObject* Widget(World& world, const char* name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* o = world.CreateObject(name, parent);
  UiRect& rect = UiRect::Ensure(*o);
  rect.SetAnchor(anchor);
  rect.size = size;
  o->SetLocalPosition({position.x, position.y, 0});
  return o;
}
UiLabel* Text(GameObject& o, std::string text, float fontSize) {
  UiLabel* label = o.AddComponent<UiLabel>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  return label;
}
}  // namespace

LocalAdPanel* LocalAdPanel::Open(World& world, std::weak_ptr<LocalAdProvider> provider, LocalAdProvider::Kind kind,
                                 float countdownSeconds) {
  GameObject* root = world.CreateObject("LocalAd");
  root->AddComponent<UiRoot>()->sortingOrder = kSortingOrder;
  world.DontDestroyOnLoad(root);

  GameObject* curtain = world.CreateObject("curtain", root);
  UiRect::Ensure(*curtain).SetStretch();
  UiSprite* back = curtain->AddComponent<UiSprite>();
  back->color = Color::Hex(0x101820, 0.96f);
  back->blocksTouches = true;

  const bool rewarded = kind == LocalAdProvider::Kind::Rewarded;
  Text(*Widget(world, "label_title", root, {0.5f, 0.5f}, {0, 300}, {900, 160}),
       rewarded ? "Rewarded video" : "Advertisement", 96);
  GameObject* count = Widget(world, "label_countdown", root, {0.5f, 0.5f}, {0, 0}, {900, 200});
  GameObject* button = Widget(world, "btn_close", root, {1, 1}, {-110, -110}, {160, 160});
  button->AddComponent<UiSprite>()->color = Color::Hex(0xFFFFFF, 0.9f);
  Text(*Widget(world, "label_close", button, {0.5f, 0.5f}, {0, 0}, {160, 160}), "[101820]X", 96);

  LocalAdPanel* panel = root->AddComponent<LocalAdPanel>();
  panel->provider_ = std::move(provider);
  panel->kind_ = kind;
  panel->secondsLeft_ = countdownSeconds;
  panel->countdown_ = Text(*count, "", 72);
  panel->close_ = button->AddComponent<Button>();
  panel->close_->onClick.Subscribe(panel, &LocalAdPanel::Close);
  // Called last, as it needs the label, the kind and the time set above; the text is then right
  // before the first Update.
  panel->ShowCountdown();
  return panel;
}

void LocalAdPanel::Update() {
  // Once the time has reached 0 this returns early, so the reward is reported at most once; a
  // closed panel can no longer earn it.
  if (closed_ || secondsLeft_ <= 0) return;
  secondsLeft_ -= GetWorld().GetTime().unscaledDeltaTime;
  if (secondsLeft_ <= 0) {
    secondsLeft_ = 0;
    if (kind_ == LocalAdProvider::Kind::Rewarded) {
      // Set before ShowCountdown runs below, so the label changes to "Reward earned" in the same
      // frame.
      earned_ = true;
      if (auto p = provider_.lock()) p->PanelEarned();
    }
  }
  ShowCountdown();
}

void LocalAdPanel::ShowCountdown() {
  UiLabel* label = countdown_.Get();
  if (!label) return;
  // Rounded up, so 4.2 seconds left reads as 5 and 0 appears only when the time is really over.
  const int seconds = static_cast<int>(std::ceil(secondsLeft_));
  if (kind_ == LocalAdProvider::Kind::Rewarded)
    label->text = earned_ ? "Reward earned" : "Reward in " + std::to_string(seconds) + " s";
  else
    label->text = seconds > 0 ? "Ad ends in " + std::to_string(seconds) + " s" : "Ad ended";
}

void LocalAdPanel::Close() {
  if (closed_) return;
  // Latched first, so a second press or call cannot report another close.
  closed_ = true;
  // A provider that is gone gets no report, but the panel's object is still destroyed.
  if (auto p = provider_.lock()) p->PanelClosed(kind_);
  GetWorld().Destroy(&Owner());
}

SLUICE_REGISTER_COMPONENT(LocalAdPanel);

}  // namespace sluice
