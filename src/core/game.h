#pragma once
// Game: the root of play, registered in the static Instance (the newest wins; an older one is
// destroyed). It starts the game (main menu or tutorial), loads a level by number and tears it down,
// counts the play time and the player's connections, runs the win and lose sequences that end in the
// end-of-level screen, records completion, unlocking, stars and the IQ standings, decides when the
// rating prompt may show, rotates the level backgrounds, and holds the global pipe limits and the
// figures' health multiplier. It also carries the footage switch (isBuildForVideo).

#include <string>
#include <vector>

#include "core/background_style_texture.h"
#include "engine/component.h"
#include "engine/notification.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace sluice {

class Camera;
class InGameMissionController;
class InGameUI;
class Map;
class RatingUI;
class ReferenceData;
class TutorialController;
class UIController;

class Game : public Component {
  SLUICE_COMPONENT(Game)
 public:
  // Loads after which the rating prompt may be offered at the next win.
  static constexpr int kLoadsPerRating = 6;
  // Game seconds between Win / Lose and the end screen.
  static constexpr float kEndScreenDelay = 2.0f;

  AssetRef<ReferenceData> referenceData;
  static Ref<Game> Instance;
  // Initial values of the pipe limits below.
  static constexpr float kInitialMinDistance = 1, kInitialMaxDistance = 3;
  static constexpr float kInitialMinAngle = -135, kInitialMaxAngle = 135;
  // Global length (world units) and bend (degrees) limits of every elastic pipe.
  float minDistance = kInitialMinDistance, maxDistance = kInitialMaxDistance;
  float minAngle = kInitialMinAngle, maxAngle = kInitialMaxAngle;
  Ref<UIController> uiController;
  // The live level; none between levels.
  Ref<Map> currentPlayingMap;
  AssetRef<InGameMissionController> currentMission;
  int currentPlayingMapOrder = 0;
  // Used only by SetCamPos.
  Ref<Camera> mainCamera, effectCamera;
  Ref<GameObject> meshWithTexture;
  // Authored; while true the play-time counter does not advance.
  bool isEndGame = false;
  // Set by the tutorial while it plays.
  bool isTut = false;
  Ref<InGameUI> inGameUI;
  Ref<TutorialController> tutorialController;
  Ref<RatingUI> ratingUI;
  BackgroundStyleTexture currentStyle;
  // Connections made by the player in the live level.
  int connectCount = 0;
  // Whole seconds begun in the live level.
  int realTimePlay = 0;
  SequenceHandle countTimeHandle;
  // Footage mode: every level selectable, the game opens on the main menu, figures at 0.7 health,
  // and btn_ChangeState toggles hidenGameobjects.
  bool isBuildForVideo = false;
  Ref<GameObject> btn_ChangeState;
  std::vector<Ref<GameObject>> hidenGameobjects;
  bool isStateOn = true;
  float healthMultiplier = 1;
  bool canShowRating = false;
  // Calls of Win and Lose since creation (diagnostics for `sluice sim` and tests).
  int winCount = 0, loseCount = 0;

  // Level loads since start-up (memory only). Writing v >= kLoadsPerRating sets canShowRating and
  // restarts the count at 0.
  int playCount() const { return _playCount; }
  void setPlayCount(int v);
  // currentPlayingMapOrder zero-padded to three digits ("007", "042", "150").
  std::string GetStringOfLevel() const;

  // Registration, canShowRating = false, CheckBuildForVideo.
  void Awake() override;
  // Unlocks level 1, sets the 60 fps target, and shows the main menu or starts the tutorial.
  void Start() override;

  // Replaces any live level with a fresh copy of level `mapOrder` (1 .. catalogue length) and starts
  // play. A number outside the catalogue is logged as an error and changes nothing; a catalogued name
  // without a good template is logged as an error after the old level has been removed, and leaves no
  // live level.
  void LoadMap(int mapOrder);
  // A new copy (a root of the active scene) of the level template named `nameOfMap`, or null (with
  // an error logged) when there is no such template or it has no Map at its root.
  Map* LoadMapFromString(const std::string& nameOfMap);
  // Removes the live level (moved far away, destroyed at the end of the frame), puts every droplet
  // back and freezes input.
  void DestroyMap();
  // Hides or shows the live level and its pipe meshes.
  void ShowMap(bool isShow);
  // One connection made by the player; raises onConnectPipe after counting it.
  void OnConnectPipe();
  // Raised by OnConnectPipe once connectCount includes the new connection (for tools such as `sluice
  // sim`, which lists the connections with their times).
  Notification<> onConnectPipe;
  // Called by the level one second after the outcome is decided. A hint view still open is closed
  // first.
  void Win();
  void Lose();
  // The level's end delay (Map::kEndGameDelay game seconds, then Map::EndGame), run here rather than
  // on the level: a sequence ends when its object is deactivated, and the hint view deactivates the
  // live level. Nothing happens when the level is gone by then (replaced or left).
  void StartEndGameDelay(Map& map, bool isPlayerWin);
  Sequence IeDelayCallEndGame(Ref<Map> map, bool isPlayerWin);
  // Open and close the hint view: the live level hidden and deactivated, the droplets put back, the
  // view shown and input off; on closing, the view hidden and input on.
  void LoadHint();
  void HideHint();
  // Writes the missions' progress (2, realTimePlay, connectCount by position) and keeps the best
  // star count.
  void SetMissionProgress();
  // The framing of this controller's own camera pair and backdrop (see CameraController::SetCamPos).
  void SetCamPos();

  void CheckBuildForVideo();
  void CheckState();
  void ClickChangeState();

  Sequence IeCountTime();
  Sequence IeWin();
  Sequence IeLose();

  static void Fields(FieldTable<Game>& t);

 private:
  // Win and Lose close a hint view that is still open (through the HUD when it opened it).
  void CloseHintView();
  int _playCount = 0;
};

}  // namespace sluice
