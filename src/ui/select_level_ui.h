#pragma once
// SelectLevelUI: the level selection: a scrolling grid of the 150 level buttons (LevelUI), four to a
// row, with the total of stars out of 450; each Show refreshes the buttons up to the frontier and
// scrolls to the frontier's row.

#include <vector>

#include "engine/object.h"
#include "engine/reflect.h"
#include "ui/game_ui.h"

namespace sluice {

class Grid;
class LevelUI;
class ScrollView;
class UiLabel;

class SelectLevelUI : public GameUI {
  SLUICE_COMPONENT(SelectLevelUI)
 public:
  // The authored layout: buttons a row, units a row, and the scroll position and clip offset of the
  // first row.
  static constexpr int kButtonsPerRow = 4;
  static constexpr float kRowHeight = 251;
  static constexpr float kFirstRowY = -385;
  static constexpr float kFirstRowClip = 4;
  // The scroll position's and the clip offset's ranges.
  static constexpr float kMinScrollY = -385, kMaxScrollY = 9451;
  static constexpr float kMinClipY = -9832, kMaxClipY = -4;
  static constexpr int kMaxStars = 450;

  // In level order, one per level.
  std::vector<Ref<LevelUI>> levelUIs;
  // Lays the buttons out (not driven by code).
  Ref<Grid> grid;
  // The clipped view holding the grid.
  Ref<ScrollView> scrollView;
  Ref<UiLabel> label_AllStar;

  // The base creation handler, then UpdateState on every button.
  void Awake() override;
  // Base Show; the buttons up to the frontier and the star total refreshed; the view scrolled to the
  // frontier's row.
  void Show();
  void Hide() { GameUI::Hide(); }
  // Base Hide; the level loads; the main menu hides (even when it is hidden already).
  void LoadLevel(int levelOrder);
  // canClick, click sound: the main menu shows; base Hide.
  void ClickBack();
  bool OnBack() override;

  // The row of the frontier put at the top of the view: the scroll view at (0, y) and its panel's clip
  // offset at (0, c), both logged before they are clamped.
  void ScrollToCurrentLevel();

  static void Fields(FieldTable<SelectLevelUI>& t);

 private:
  void UpdateStateAllLevel();
  void UpdateAllStar();
};

}  // namespace sluice
