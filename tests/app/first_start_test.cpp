// The first start, played end to end through the game's own screens by pointer scripts that tap UI
// objects by path (fixtures/first_start/): the loading scene, the tutorial played to its end, the end
// screen, home, the level grid, levels 1 and 2 won, a hint from the shop's video offer and the sound
// switched off; then a restart on the same data folder, which must open on the menu with all of it
// kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/json_value.h"
#include "engine/store.h"
#include "support/run_sluice.h"
#include "support/temp_root.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;
using testing_support::CommandRun;
using testing_support::RunSluice;
using testing_support::TempRoot;

const std::string kFixtures = std::string(SLUICE_TEST_DIR) + "/app/fixtures/first_start/";
const std::string kFirstRun = kFixtures + "first_run.json";
const std::string kRestart = kFixtures + "restart.json";

// Plays the loading scene on the data folder `dir` for `seconds` with `script`; the report.
JsonValue Play(const fs::path& dir, double seconds, const std::string& script, const std::string& extra = "") {
  CommandRun r = RunSluice("sim --scene scenes/Loading --seed 5 --seconds " + std::to_string(seconds) +
                           " --data-dir '" + dir.string() + "' --input '" + script + "' " + extra);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::optional<JsonValue> report = JsonValue::Parse(r.out);
  EXPECT_TRUE(report) << r.out;
  if (!report) return JsonValue();
  EXPECT_EQ((*report)["errors"].Size(), 0u) << r.out;
  return *report;
}

std::string Screen(JsonValue& report) {
  return report["screen"].IsNull() ? "(none)" : report["screen"].AsString();
}

// What the player sees along the first run, each stop a run of its own on a fresh folder (the runs are
// identical up to their end).
TEST(FirstStart, TheWalkThroughTheScreensShowsWhatThePlayerDid) {
  const struct {
    double seconds;
    const char* screen;
    double coins;
    int wins;
    const char* playing;  // the level being played, or "" for none
  } stops[] = {
      {8, "InGameUI", 0, 0, "1"},          // the tutorial's level, before its pointers come on
      {14, "InGameUI", 0, 0, "1"},         // both pipes plugged in, the enemy not yet dead
      {21, "EndGameUI", 450, 1, ""},       // the tutorial won: level 1's rewards counted up
      {23, "MainMenuUI", 450, 1, ""},      // Home
      {25, "SelectLevelUI", 450, 1, ""},   // the level grid
      {27, "InGameUI", 450, 1, "1"},       // level 1 from the grid
      {35, "EndGameUI", 450, 2, ""},       // won again: its missions paid out once already
      {40, "InGameUI", 450, 2, "2"},       // Next: level 2
      {45.5, "EndGameUI", 900, 3, ""},       // won: its rewards on top
      {49, "ShopUI", 900, 3, ""},
      {55, "SettingUI", 900, 3, ""},
      {59, "MainMenuUI", 900, 3, ""},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.seconds);
    TempRoot dir;
    JsonValue report = Play(dir.Path(), stop.seconds, kFirstRun);
    EXPECT_EQ(Screen(report), stop.screen);
    EXPECT_EQ(report["coins"].AsNumber(), stop.coins);
    EXPECT_EQ(report["wins"].AsInt(), stop.wins);
    EXPECT_EQ(report["losses"].AsInt(), 0);
    EXPECT_EQ(report["playing"].IsNull() ? std::string() : std::to_string(report["playing"].AsInt()),
              std::string(stop.playing));
  }
}

TEST(FirstStart, ARestartOpensOnTheMenuWithProgressPurseAndSettingsKept) {
  TempRoot dir;
  JsonValue first = Play(dir.Path(), 60, kFirstRun, "--pref TimeShowAds=30.0");
  EXPECT_EQ(Screen(first), "MainMenuUI");
  EXPECT_EQ(first["input"]["eventsFed"].AsInt(), first["input"]["events"].AsInt());
  EXPECT_EQ(first["coins"].AsNumber(), 900);
  EXPECT_EQ(first["hints"].AsInt(), 1) << "the shop's video offer gave a hint";
  // An interstitial between levels 1 and 2 (30 s since the start), and the shop's rewarded video.
  ASSERT_EQ(first["ads"].Size(), 2u) << first["ads"].Dump();
  EXPECT_EQ(first["ads"].At(0).Find("kind")->AsString(), "interstitial");
  EXPECT_EQ(first["ads"].At(1).Find("kind")->AsString(), "rewarded");

  {
    std::unique_ptr<PrefStore> store = PrefStore::Open(dir.Path());
    EXPECT_EQ(store->GetInt("IsPlayTutorial"), 1);
    for (int level : {1, 2}) {
      EXPECT_EQ(store->GetInt("IsCompletedLevel" + std::to_string(level)), 1) << level;
      EXPECT_EQ(store->GetInt("GetStarOfLevel" + std::to_string(level)), 3) << level;
    }
    EXPECT_EQ(store->GetInt("IsUnlockedLevel3"), 1);
    EXPECT_FALSE(store->HasKey("IsUnlockedLevel4"));
    EXPECT_EQ(store->GetInt("Sound", 1), 0) << "switched off in the settings";
    EXPECT_EQ(store->GetFloat("TimeShowAds"), 30.0f);
  }

  // The restart: the menu at once, no tutorial. The script opens the settings and taps the sound's
  // "off" button, which is shown only while the sound is off, then tries the locked level 4 (nothing
  // happens) and starts level 3.
  // Each stop plays on a copy of the folder, since a run writes the store.
  auto restartUntil = [&](double seconds) {
    TempRoot copy;
    fs::copy(dir.Path(), copy.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return Play(copy.Path(), seconds, kRestart);
  };
  JsonValue early = restartUntil(2.5);
  EXPECT_EQ(Screen(early), "MainMenuUI");
  EXPECT_TRUE(early["playing"].IsNull()) << "no tutorial level";
  EXPECT_EQ(early["coins"].AsNumber(), 900);
  EXPECT_EQ(early["hints"].AsInt(), 1);

  JsonValue grid = restartUntil(7.5);
  EXPECT_EQ(Screen(grid), "SelectLevelUI") << "level 4 is locked";

  JsonValue second = Play(dir.Path(), 10, kRestart);
  EXPECT_EQ(Screen(second), "InGameUI");
  EXPECT_EQ(second["playing"].AsInt(), 3) << "unlocked by the win of level 2";
  EXPECT_EQ(second["input"]["eventsFed"].AsInt(), second["input"]["events"].AsInt());
  EXPECT_EQ(second["ads"].Size(), 0u) << "TimeShowAds kept: no interstitial within 30 s of the start";

  std::unique_ptr<PrefStore> store = PrefStore::Open(dir.Path());
  EXPECT_EQ(store->GetInt("Sound", 0), 1) << "switched back on";
  EXPECT_EQ(store->GetFloat("Coin"), 900.0f);
  EXPECT_EQ(store->GetInt("Hint"), 1);
  EXPECT_EQ(store->GetFloat("TimeShowAds"), 30.0f);
  EXPECT_EQ(store->GetInt("GetStarOfLevel2"), 3);
}

}  // namespace
}  // namespace sluice
