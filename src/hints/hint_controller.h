#pragma once
// HintController: the hint view. Opening it plays the black curtain and, a quarter of a second of real
// time into it, makes an inert copy of the live level's template (the hint copy) with its elastic
// pipes posed by the level's hint records; closing it plays the curtain again and, a quarter of a
// second later, destroys the copy and shows the live level again. Both waits run in real time, so
// they end even while game time is slowed or stopped.
//
// Game::LoadHint and Game::HideHint are the entry points (they hide and show the live level and
// switch input); the HUD decides whether the player may open the view.
//
// Registered in the static Instance (the newest wins; an older one is destroyed).

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace sluice {

class Camera;
class Map;
class TweenAlpha;

class HintController : public Component {
  SLUICE_COMPONENT(HintController)
 public:
  // Real seconds between the start of the curtain and the swap of the levels, at both ends.
  static constexpr float kSwapDelay = 0.25f;

  static Ref<HintController> Instance;

  // The black curtain over the screen (authored), restarted at both ends of the view.
  Ref<TweenAlpha> taBlackPurdah;
  // The hint copy while the view is shown; none otherwise.
  Ref<Map> hintMap;
  // Framed like the main camera (authored).
  Ref<Camera> hintCamera;

  // Registration.
  void Awake() override;
  // SetCamPos.
  void Start() override;

  // hintCamera's orthographic size: the reference size 14, times k on a screen taller than 9:16.
  void SetCamPos();
  // The curtain, then LoadHint kSwapDelay real seconds later.
  void ShowHint();
  // Makes the hint copy of the live level (Game::currentPlayingMapOrder) at the origin and poses it
  // (Map::LoadHint). The sound setting is off, and stored off, while the copy is made and posed, and
  // is then set back to what it was, whatever happens.
  void LoadHint();
  // The curtain, input back on at once, and kSwapDelay real seconds later the copy destroyed (with
  // its pipe meshes) and the live level shown again.
  void HideHint();
  // From ShowHint until HideHint.
  bool IsOpen() const { return open_; }
  // The level the view was opened on is going (restarted, or left for a menu): the view closes at
  // once, without its curtain or swap, and a copy made or about to be made goes with it.
  void Discard();

  Sequence IeLoadHint();
  Sequence IeHideHint();

  static void Fields(FieldTable<HintController>& t);

 private:
  void PlayCurtain();
  bool open_ = false;
};

}  // namespace sluice
