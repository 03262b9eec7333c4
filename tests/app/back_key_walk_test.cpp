// The back key through the game's screens in `sim` runs of the game scene (the tutorial played): one
// screen back from each, the game closed from the menu, and a press while a decided level waits for
// its end screen ignored instead of closing the game.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/json_value.h"
#include "support/run_sluice.h"
#include "support/temp_root.h"

namespace sluice {
namespace {

using testing_support::CommandRun;
using testing_support::RunSluice;
using testing_support::TempRoot;

JsonValue Sim(const std::string& script, double seconds, const std::string& extra = "") {
  CommandRun r = RunSluice("sim --scene scenes/GamePlay --seed 2 --pref IsPlayTutorial=1 --seconds " +
                           std::to_string(seconds) + " --input '" + script + "' " + extra);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::optional<JsonValue> report = JsonValue::Parse(r.out);
  EXPECT_TRUE(report) << r.out;
  return report ? *report : JsonValue();
}

// Taps on UI paths one second apart from 0.5 s, then the back key one second after the last.
std::string TapsThenBack(const TempRoot& dir, const std::string& name, std::initializer_list<const char*> taps) {
  std::string events;
  double t = 0.5;
  for (const char* path : taps) {
    const std::string at = std::to_string(t), point = std::string("{\"ui\": \"") + path + "\"}";
    events += "{\"t\": " + at + ", \"down\": " + point + "}, {\"t\": " + at + ", \"up\": " + point + "}, ";
    t += 1;
  }
  events += "{\"t\": " + std::to_string(t) + ", \"back\": true}";
  dir.Write(name, "{\"input\": [" + events + "]}");
  return (dir.Path() / name).string();
}

TEST(BackKeyWalk, GoesBackOneScreenFromEachAndClosesTheGameFromTheMenu) {
  TempRoot dir;
  const struct {
    const char* name;
    std::initializer_list<const char*> taps;
    const char* screen;  // after the back key
    bool quit;
  } cases[] = {
      {"menu", {}, "MainMenuUI", true},
      {"levels", {"UI/MainMenu/Panel/SelectLevel"}, "MainMenuUI", false},
      {"shop", {"UI/MainMenu/Panel/botGroup/btnShop"}, "MainMenuUI", false},
      {"settings", {"UI/MainMenu/Panel/botGroup/btnSetting"}, "MainMenuUI", false},
      {"hud", {"UI/MainMenu/Panel/Start"}, "SettingUI", false},  // the pause
      {"pause", {"UI/MainMenu/Panel/Start", "UI/InGameUI/Panel/btn_Pause"}, "InGameUI", false},
      {"hint", {"UI/MainMenu/Panel/Start", "UI/InGameUI/Panel/Hint/btn_UseHint"}, "InGameUI", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = TapsThenBack(dir, std::string(c.name) + ".json", c.taps);
    JsonValue report = Sim(script, c.taps.size() + 2.0, "--pref Hint=2");
    EXPECT_EQ(report["screen"].AsString(), c.screen);
    EXPECT_EQ(report["quitRequested"].AsBool(), c.quit);
    EXPECT_EQ(report["errors"].Size(), 0u) << report.Dump();
  }
  // The hint view was closed, the hint spent.
  JsonValue hint = Sim((dir.Path() / "hint.json").string(), 4, "--pref Hint=2");
  EXPECT_EQ(hint["hints"].AsInt(), 1);
}

// Level 1 won from the menu's Play (the enemy dies at about 3.6 s, the win is decided a second later
// and the end screen shows two seconds after that); back at 5.5 s, 12 s and 14 s.
TEST(BackKeyWalk, APressWhileTheLevelIsDecidedWaitsForTheEndScreen) {
  const std::string script = std::string(SLUICE_TEST_DIR) + "/app/fixtures/back_key/win_then_back.json";
  JsonValue waiting = Sim(script, 5.6);
  EXPECT_EQ(waiting["wins"].AsInt(), 1);
  EXPECT_EQ(waiting["screen"].AsString(), "InGameUI");
  EXPECT_FALSE(waiting["quitRequested"].AsBool()) << "the press before the end screen closed the game";

  JsonValue end = Sim(script, 11.5);
  EXPECT_EQ(end["screen"].AsString(), "EndGameUI");
  EXPECT_FALSE(end["quitRequested"].AsBool());

  JsonValue home = Sim(script, 13);
  EXPECT_EQ(home["screen"].AsString(), "MainMenuUI") << "back from the end screen goes home";
  EXPECT_FALSE(home["quitRequested"].AsBool());

  EXPECT_TRUE(Sim(script, 15)["quitRequested"].AsBool()) << "back on the menu closes the game";
}

}  // namespace
}  // namespace sluice
