#pragma once
// TutorialController: the scripted introduction played on the very first start, on the tutorial
// level that stands inactive in the game scene (tutMap, played as level 1 with level 1's missions).
// The newest instance registers in Instance (an older one is destroyed).
//
// The script (IeTutorial): the level comes up with input off and the HUD widgets hidden; the dark
// curtain falls with the two figures lifted above it (sorting order kAboveCurtain); the camera zooms
// onto the player, pans to the enemy and pulls back while the curtain lifts and the figures go back
// under it (kUnderCurtain); then the curtain falls again, input comes on, and the first pipe (with
// the fixed pipe it plugs into) and the first pointer are lifted until the first pipe is locked,
// after which the curtain lifts and the second pipe, the enemy and the second pointer are shown,
// going back to the first step whenever the first pipe comes loose. The level plays as usual
// meanwhile; the first death of a figure ends the tutorial: IsPlayTutorial is stored (only here) and
// kEndSeconds later the controller's own object goes off.
//
// Waits are real time except the zoom onto the player's wait and the final one (game time). The
// script begins with the frame after StartTutorial.
//
// A level load while the tutorial runs stops it first (Game::LoadMap calls StopTutorial), and so does
// the loss of the tutorial level without one (Game::DestroyMap from a menu): the camera's zoom and
// pan stop and the cameras are framed again, the curtain and pointers go, the controller's object
// goes off, and IsPlayTutorial is left as it was, so the tutorial plays again on the next start.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace sluice {

class Character;
class ImMoveablePipe;
class InGameUI;
class Map;
class MoveablePipe;
class SpriteRenderer;
class TweenAlpha;
class UIController;

class TutorialController : public Component {
  SLUICE_COMPONENT(TutorialController)
 public:
  // Sorting orders: above the dark curtain, and a figure's place back under it.
  static constexpr int kAboveCurtain = 100;
  static constexpr int kUnderCurtain = 1;
  // The camera moves: zoom factors onto the player, onto the enemy and back out, and their length.
  static constexpr float kZoomOnPlayer = 3.0f;
  static constexpr float kZoomOnEnemy = 1.0f;
  static constexpr float kZoomOut = 0.33333334f;
  static constexpr float kZoomSeconds = 1.0f;
  // The script's waits, seconds.
  static constexpr float kFirstWait = 0.02f;
  static constexpr float kStepWait = 2.0f;
  static constexpr float kPollWait = 0.1f;
  static constexpr float kEndSeconds = 3.0f;

  static Ref<TutorialController> Instance;

  // ---- authored ----
  // The alpha tween of the full-screen dark curtain (forward: dark).
  Ref<TweenAlpha> blackPurdah;
  Ref<InGameUI> inGameUI;
  Ref<UIController> uIController;
  // The first and second pointer graphics.
  Ref<GameObject> tut1, tut2;
  // The tutorial level, inactive until the tutorial starts.
  Ref<Map> tutMap;
  // The pipe to connect first and the second one.
  Ref<MoveablePipe> pipe1, pipe2;
  // The fixed pipe the first pipe plugs into, and its renderer.
  Ref<ImMoveablePipe> pipe3;
  Ref<SpriteRenderer> renderPipe3;
  Ref<Character> player, enemy;

  // Registration (newest wins).
  void Awake() override;
  // Starts the script. Called by Game before the first frame when the tutorial has not been played.
  void StartTutorial();
  // Ends a running script at once, without storing IsPlayTutorial (see above). Nothing when none runs.
  void StopTutorial();
  // Whether the script has been started and has not ended or been stopped.
  bool IsRunning() const { return running_; }
  void CallEndTut() {}
  // Once the script has shown the tutorial level, the level's loss without a level load (a menu's
  // DestroyMap) stops it, so that no zoom or curtain plays over the menus.
  void Update() override;

  Sequence IeTutorial();

  static void Fields(FieldTable<TutorialController>& t);

 private:
  // Step 8's and step 9's highlights.
  void HighlightPipeOne();
  void HighlightPipeTwo();
  bool FigureDied() const;
  bool PipeOneLocked() const;

  SequenceHandle script_;
  bool running_ = false;
  bool levelShown_ = false;
};

}  // namespace sluice
