/*
 * Writes a complete menu screen to disk as JSON, loads it through the asset library and checks the
 * live objects that result. The first checks read authored fields and cross-object references
 * straight after loading. The world is then given a screen size and stepped, so the draw list and
 * a simulated tap can be checked against the same objects. The tap goes from input through the
 * button's authored binding to the counter in the probe component.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_forwarder.h"
#include "engine/ui/grid.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sluice {

// Stands for a screen component with a bindable handler.
class DocMenuProbe : public Component {
  SLUICE_COMPONENT(DocMenuProbe)
 public:
  // Compared with exactly 1 at the end, so a handler called twice for one tap fails as surely as
  // one never called.
  int plays = 0;
  void ClickPlay() { ++plays; }
};
// The document creates this component by its name, so it has to be registered; a component added
// only from C++ with AddComponent gets by without this.
SLUICE_REGISTER_COMPONENT(DocMenuProbe);
// Ties the "method" string of the button's binding to the member function. Renaming ClickPlay
// means changing the document too.
SLUICE_UI_ACTION(DocMenuProbe, ClickPlay);

namespace {

// Object names here are also the paths used by the test's Find calls. The DragForwarder's
// "panel/scroll" reference counts from the menu root, although level1, which holds it, sits three
// levels further down.
constexpr const char* kMenu = R"({
  "name": "Menu",
  "components": [ { "UiRoot": { "scaleMode": "MatchWidth", "sortingOrder": 3 } }, { "DocMenuProbe": {} } ],
  "children": [
    { "name": "panel",
      "components": [ { "UiRect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] } },
                      { "Panel": { "alpha": 0.5 } },
                      { "TweenAlpha": { "from": 0, "to": 1, "duration": 0.5, "ease": "EaseOut" } } ],
      "children": [
        { "name": "btn_play", "position": [0, -300],
          "components": [ { "UiRect": { "size": [400, 160] } },
                          { "UiSprite": { "sprite": "ui_button_wide_green", "color": "#FFFFFF" } },
                          { "Button": { "onClick": [ { "target": { "ref": "", "component": "DocMenuProbe" },
                                                       "method": "ClickPlay" } ] } } ],
          "children": [ { "name": "label", "components": [ { "UiRect": { "size": [400, 160] } },
                                                             { "UiLabel": { "text": "[FF4747]PLAY", "fontSize": 64,
                                                                            "alignment": "MiddleCenter" } } ] } ] },
        { "name": "scroll", "position": [0, 200],
          "components": [ { "UiRect": { "size": [400, 400] } },
                          { "Panel": { "clipping": true, "clipOffset": [0, -4] } },
                          { "ScrollView": { "movement": "Vertical", "inertia": false } } ],
          "children": [ { "name": "grid",
                          "components": [ { "Grid": { "cellSize": [251, 251], "columns": 4 } } ],
                          "children": [ { "name": "level1",
                                          "components": [ { "UiRect": { "size": [240, 248] } },
                                                          { "Button": {} },
                                                          { "DragForwarder": { "scrollView": { "ref": "panel/scroll", "component": "ScrollView" } } },
                                                          { "AudioSource": { "clip": "clip_UI_Button", "volume": 0.5 } } ] } ] } ] },
        { "name": "figure", "position": [0, -600],
          "components": [ { "Skeleton": { "skeletonName": "player", "sortingOrder": 100 } },
                          { "SkeletonAnimation": { "animationName": "Idle_1", "loop": false } },
                          { "TweenScale": { "from": [1, 1, 1], "to": [1.5, 1.5, 1.5], "duration": 0.1,
                                            "ignoreTimeScale": false } } ] } ] } ] })";

TEST(UiDocument, ScreensAndFiguresAreAuthoredAsDocuments) {
  // The process id keeps test processes running at the same time from sharing, and deleting, one
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sluice_ui_doc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "prefabs");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded. A named stream could still hold unwritten text at that point.
  std::ofstream(dir / "prefabs" / "Menu.json") << kMenu;
  World world;
  AssetLibrary lib(dir);
  // Must exist before the load, so that its messages can explain a null result below.
  LogCapture log;
  GameObject* menu = lib.Instantiate("prefabs/Menu");
  // Comes before the assertion because a failed ASSERT returns from the test at once and would
  // leave the directory behind.
  std::filesystem::remove_all(dir);
  ASSERT_NE(menu, nullptr) << (log.Lines().empty() ? "" : log.Lines()[0].text);

  EXPECT_EQ(menu->GetComponent<UiRoot>()->scaleMode, UiScaleMode::MatchWidth);
  GameObject* panel = menu->Find("panel");
  EXPECT_EQ(panel->GetComponent<TweenAlpha>()->ease, TweenEase::EaseOut);
  GameObject* level1 = menu->Find("panel/scroll/grid/level1");
  ASSERT_NE(level1, nullptr);
  EXPECT_EQ(level1->GetComponent<DragForwarder>()->Target(), menu->Find("panel/scroll")->GetComponent<ScrollView>());
  EXPECT_FLOAT_EQ(level1->GetComponent<AudioSource>()->volume, 0.5f);
  EXPECT_EQ(menu->Find("panel/scroll")->GetComponent<Panel>()->clipOffset, (Vec2{0, -4}));
  // The figure's bones were made from its data when it was created.
  Skeleton* sk = menu->Find("panel/figure")->GetComponent<Skeleton>();
  ASSERT_NE(sk->Bone("head"), nullptr);
  EXPECT_EQ(sk->sortingOrder, 100);

  UiSystem& ui = UiSystem::Of(world);
  // Half of 1080x1920 both ways, so one reference pixel covers half a screen pixel in the size and
  // position checks below.
  ui.SetScreenSize({540, 960});
  Input& input = Input::Ensure(world);
  world.Step(0.1f);
  EXPECT_EQ(menu->Find("panel/figure")->GetComponent<SkeletonAnimation>()->CurrentAnimation(), "Idle_1");

  UiDrawList list;
  CollectUiDrawList(world, list);
  ASSERT_EQ(list.texts.size(), 1u);
  // The colour marker in "[FF4747]PLAY" is markup and must not reach the drawn text.
  EXPECT_EQ(list.texts[0].runs[0].text, "PLAY");
  // The panel's authored alpha of 0.5 carries down through btn_play to the label.
  EXPECT_NEAR(list.texts[0].color.a, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(list.texts[0].size, 32);  // 64 reference pixels at half scale

  // The authored binding: a tap on the play button calls the screen's handler. At half scale the
  // button's centre (0, -300) is 150 pixels below the screen's centre.
  input.Press({270, 480 + 150});
  // Press and release each get their own step, so the button sees the pointer go down before it
  // comes up.
  world.Step(0.02f);
  input.Release();
  world.Step(0.02f);
  EXPECT_EQ(menu->GetComponent<DocMenuProbe>()->plays, 1);
}

}  // namespace
}  // namespace sluice
