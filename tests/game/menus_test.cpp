// The main menu, its two touchable objects, the level selection with its 150 buttons and the back
// key, on the real game scene driven through the pointer.

#include <gtest/gtest.h>

#include <string>

#include "core/map.h"
#include "engine/platform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "game/menu_scene.h"
#include "ui/back_key.h"
#include "ui/hint_ui.h"
#include "ui/level_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/menu_touch_buttons.h"
#include "ui/select_level_ui.h"
#include "ui/setting_ui.h"
#include "ui/shop_ui.h"

namespace sluice {
namespace {

class Menus : public testing::MenuScene {
 protected:
  void SetUp() override {
    Load();
    menu = Screen<MainMenuUI>("MainMenu");
    selection = Screen<SelectLevelUI>("SelectLevel");
    ASSERT_TRUE(menu && selection);
  }
  LevelUI* Button(int level) { return selection->levelUIs[static_cast<size_t>(level - 1)].Get(); }
  static bool On(const Ref<GameObject>& o) { return o && o->IsActiveSelf(); }
  Map* Level() const { return Game::Instance ? Game::Instance->currentPlayingMap.Get() : nullptr; }

  MainMenuUI* menu = nullptr;
  SelectLevelUI* selection = nullptr;
};

TEST_F(Menus, TheMenuShowsTheFrontierAndBringsItsFigureAQuarterSecondLater) {
  EXPECT_TRUE(Shown(menu));
  EXPECT_EQ(menu->label_CurrentLevel->Text(), "Level: 1/150");
  EXPECT_FALSE(menu->anim_player->IsActiveSelf());
  Seconds(0.2);
  EXPECT_FALSE(menu->anim_player->IsActiveSelf());
  Seconds(0.1);
  EXPECT_TRUE(menu->anim_player->IsActiveSelf());

  DataPlayer::SetCurrentPlayingLevel(42);
  menu->Hide();
  EXPECT_FALSE(menu->anim_player->IsActiveSelf());
  menu->Show();
  EXPECT_EQ(menu->label_CurrentLevel->Text(), "Level: 42/150");
}

// While the menu fades out its panel is still drawn and its buttons still catch touches, but the
// click gate is closed: the shop button does nothing, not even the click sound.
TEST_F(Menus, AButtonPressedDuringTheFadeOutDoesNothing) {
  menu->Hide();
  Frames(6);
  ASSERT_TRUE(menu->panel->Owner().IsActiveSelf());
  Quiet();
  Tap(*Find("MainMenu/Panel/botGroup/btnShop"));
  EXPECT_FALSE(Shown(menu->shopUI()));
  EXPECT_FALSE(ClickSounds());
  Seconds(0.5);
  EXPECT_FALSE(menu->panel->Owner().IsActiveSelf());
}

TEST_F(Menus, TheStartObjectPlaysOnlyForATouchReleasedOverIt) {
  GameObject& start = *Find("MainMenu/Panel/Start");
  // Down on it, off it, released elsewhere: nothing.
  input_->Press(PointOn(start));
  Frames(1);
  EXPECT_TRUE(start.GetComponent<Button_Start>()->flag);
  input_->Move({540, 100});
  Frames(1);
  EXPECT_FALSE(start.GetComponent<Button_Start>()->flag);
  input_->Release();
  Frames(1);
  EXPECT_EQ(Level(), nullptr);
  EXPECT_TRUE(Shown(menu));

  Tap(start);
  ASSERT_NE(Level(), nullptr);
  EXPECT_EQ(Game::Instance->currentPlayingMapOrder, 1);
  EXPECT_FALSE(menu->canClick);
}

TEST_F(Menus, TheLevelsObjectOpensTheSelection) {
  Tap(*Find("MainMenu/Panel/SelectLevel"));
  EXPECT_TRUE(Shown(selection));
  EXPECT_FALSE(menu->canClick);
  Tap(*Find("SelectLevel/Panel/btnBack"));
  EXPECT_TRUE(Shown(menu));
  EXPECT_FALSE(selection->canClick);
}

// Each Show puts the frontier's row at the top of the window: the scroll view at 251 a row from -385
// and its clip offset at 4 minus 251 a row, each logged before it is clamped.
TEST_F(Menus, TheGridScrollsToTheFrontiersRow) {
  const struct {
    int stored;  // CurrentPlayingLevel as stored
    float y, clip;
    const char *loggedY, *loggedClip;
  } cases[] = {
      {1, -385, -4, "-385", "4"},
      {9, 117, -498, "117", "-498"},
      {150, 8902, -9283, "8902", "-9283"},
      {200, 8902, -9283, "8902", "-9283"},  // read as 150
      {-10, -385, -4, "-887", "506"},       // row -2: both clamped
  };
  ScrollView* view = selection->scrollView.Get();
  Panel* clip = view->Owner().GetComponent<Panel>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    store_->SetInt("CurrentPlayingLevel", c.stored);
    log_.Clear();
    selection->Show();
    EXPECT_EQ(view->Owner().LocalPosition().y, c.y);
    EXPECT_EQ(view->Owner().LocalPosition().x, 0);
    EXPECT_EQ(clip->clipOffset.y, c.clip);
    EXPECT_EQ(log_.Count(c.loggedY), 1);
    EXPECT_EQ(log_.Count(c.loggedClip), 1);
    // Past the first row the two move by opposite amounts; the first row's clip offset is clamped.
    EXPECT_EQ(view->Owner().LocalPosition().y + clip->clipOffset.y, c.y > -385 ? -381 : -389);

    // The authored layout agrees: the frontier's button is drawn in the window's top row.
    Frames(1);  // the grid lays its buttons out before its first frame
    const int frontier = std::max(1, DataPlayer::CurrentPlayingLevel());
    const UiNode node = LayoutOf(Button(frontier)->Owner(), UiSystem::Of(world_).ScreenSize());
    ASSERT_TRUE(node.clipped);
    EXPECT_LE(node.Rect().Max().y, node.clip.Max().y + 0.5f);
    EXPECT_GT(node.Rect().Min().y, node.clip.Max().y - SelectLevelUI::kRowHeight);
  }
}

TEST_F(Menus, LevelButtonsShowLocksCompletionTheFrontierAndStars) {
  for (int level = 1; level <= 3; ++level) DataPlayer::UnlockedLevel(level);
  DataPlayer::CompletedLevel(1);
  DataPlayer::CompletedLevel(2);
  DataPlayer::SetStarOfLevel(1, 2);
  DataPlayer::SetStarOfLevel(2, 3);
  DataPlayer::SetCurrentPlayingLevel(3);
  selection->Show();
  EXPECT_EQ(selection->label_AllStar->Text(), "5/450");

  LevelUI* two = Button(1);  // two stars
  EXPECT_TRUE(two->isUnlock);
  EXPECT_EQ(two->label_level->Text(), "1");
  EXPECT_TRUE(two->label_level->Owner().IsActiveSelf());
  EXPECT_TRUE(On(two->sprite_levelCompleted));
  EXPECT_FALSE(On(two->sprite_currentLevel));
  EXPECT_TRUE(On(two->sprite_lockLevel));
  EXPECT_FALSE(On(two->sprite_lock));
  EXPECT_TRUE(On(two->starGroup));
  EXPECT_TRUE(On(two->lightStar1));
  EXPECT_TRUE(On(two->lightStar2));
  EXPECT_FALSE(On(two->lightStar3));
  EXPECT_TRUE(two->lightStar2->GetComponent<UiSprite>()->IsEnabled());
  EXPECT_TRUE(On(Button(2)->lightStar3));

  LevelUI* frontier = Button(3);
  EXPECT_TRUE(On(frontier->sprite_currentLevel));
  EXPECT_FALSE(On(frontier->sprite_levelCompleted));
  EXPECT_FALSE(On(frontier->lightStar1));

  LevelUI* locked = Button(4);
  EXPECT_FALSE(locked->isUnlock);
  EXPECT_FALSE(locked->label_level->Owner().IsActiveSelf());
  EXPECT_TRUE(On(locked->sprite_lock));
  EXPECT_TRUE(On(locked->sprite_lockLevel));
  EXPECT_FALSE(On(locked->starGroup));

  // Buttons past the frontier keep the state drawn at creation: a level unlocked behind the
  // selection's back shows it only once the frontier reaches it.
  DataPlayer::UnlockedLevel(7);
  selection->Show();
  EXPECT_FALSE(Button(7)->isUnlock);
}

TEST_F(Menus, ALockedLevelDoesNothingAndAnUnlockedOneLoads) {
  selection->Show();
  Frames(1);
  Quiet();
  Tap(Button(5)->Owner());
  EXPECT_EQ(log_.Count("5"), 1);
  EXPECT_FALSE(ClickSounds());
  EXPECT_EQ(Level(), nullptr);
  EXPECT_TRUE(Shown(selection));

  Tap(Button(1)->Owner());
  EXPECT_EQ(log_.Count("1"), 1);
  EXPECT_TRUE(ClickSounds());
  ASSERT_NE(Level(), nullptr);
  EXPECT_EQ(Game::Instance->currentPlayingMapOrder, 1);
  EXPECT_FALSE(selection->canClick);
  EXPECT_FALSE(menu->canClick);
}

TEST_F(Menus, ADragOnAButtonScrollsTheGridInsteadOfPlaying) {
  selection->Show();
  Frames(1);
  GameObject& view = selection->scrollView->Owner();
  const float before = view.LocalPosition().y;
  Vec2 p = PointOn(Button(1)->Owner());
  input_->Press(p);
  Frames(1);
  for (int i = 0; i < 10; ++i) {
    p.y -= 40;  // upwards on the screen: the grid follows
    input_->Move(p);
    Frames(1);
  }
  input_->Release();
  Frames(1);
  EXPECT_GT(view.LocalPosition().y, before + 300);
  EXPECT_EQ(Level(), nullptr);
  EXPECT_EQ(log_.Count("1"), 0);
}

TEST_F(Menus, TheBackKeyGoesBackFromEachScreenAndClosesTheGameFromTheMenu) {
  ShopUI* shop = menu->shopUI();
  SettingUI* settings = menu->settingUI();
  HintUI* hint = menu->hintUI();
  ASSERT_TRUE(shop && settings && hint);
  BackKey* back = world_.FindObjectOfType<BackKey>();
  ASSERT_NE(back, nullptr);

  menu->ClickSelectLevel();
  EXPECT_EQ(back->TopmostShownScreen(), selection);
  PressBack();
  EXPECT_TRUE(Shown(menu));
  EXPECT_FALSE(selection->canClick);

  menu->ClickShop();
  PressBack();
  EXPECT_TRUE(Shown(menu));
  EXPECT_FALSE(shop->canClick);

  // The settings open over the menu, which stays shown beneath: the key closes the settings only.
  menu->ClickSetting();
  EXPECT_TRUE(Shown(menu));
  EXPECT_EQ(back->TopmostShownScreen(), settings);
  PressBack();
  EXPECT_FALSE(settings->canClick);
  EXPECT_TRUE(Shown(menu));

  hint->Show();
  PressBack();
  EXPECT_FALSE(hint->canClick);
  EXPECT_FALSE(Platform::QuitRequested());

  EXPECT_EQ(back->TopmostShownScreen(), menu);
  PressBack();
  EXPECT_TRUE(Platform::QuitRequested());
  EXPECT_TRUE(log_.Contains("BackKey: nothing to go back to, closing the game"));
}

TEST_F(Menus, TheBackKeyClosesTheGameWhenNoScreenIsShown) {
  menu->Hide();
  Seconds(0.6);
  EXPECT_EQ(world_.FindObjectOfType<BackKey>()->TopmostShownScreen(), nullptr);
  PressBack();
  EXPECT_TRUE(Platform::QuitRequested());
}

}  // namespace
}  // namespace sluice
