// What `sim` reports of the player's side (the screen on top, coins, hints, ads), `--pref` presets of
// the store for sim and shot, and pointer scripts that tap UI objects by path.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/json_value.h"
#include "support/run_sluice.h"
#include "support/temp_root.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;
using testing_support::CommandRun;
using testing_support::RunSluice;
using testing_support::TempRoot;

// Three screens: the main menu and the shop (hidden) under the UI root, the settings shown under a
// root drawn first (sortingOrder -1), so the main menu is on top although it comes first in the file.
const std::string kScene = "'" + std::string(SLUICE_TEST_DIR) + "/app/fixtures/screens/Screens.json'";

JsonValue Report(const CommandRun& r) {
  std::optional<JsonValue> report = JsonValue::Parse(r.out);
  EXPECT_TRUE(report) << r.out;
  return report ? *report : JsonValue();
}

struct SimScreens : ::testing::Test {
  TempRoot dir;
  // A pointer script in the test's folder; its path.
  std::string Script(const std::string& name, const std::string& text) const {
    dir.Write(name, text);
    return (dir.Path() / name).string();
  }
};

TEST_F(SimScreens, TheReportNamesTheTopScreenAndThePresetStore) {
  const std::string tap = Script("tap.json", R"({"input": [
      {"t": 0.1, "down": {"ui": "UI/MainMenu/Panel/btn_Play"}}, {"t": 0.1, "up": {"ui": "UI/MainMenu/Panel/btn_Play"}},
      {"t": 0.2, "back": true}]})");
  const std::string args = "sim --scene " + kScene + " --frames 20 --seed 3 --pref Coin=2.5 --pref Hint=7 --pref Hint=8 "
                           "--size 1536x2048 --input '" + tap + "'";
  CommandRun r = RunSluice(args);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  JsonValue report = Report(r);
  EXPECT_EQ(report["screen"].AsString(), "MainMenuUI");
  EXPECT_EQ(report["coins"].AsNumber(), 2.5);
  EXPECT_EQ(report["hints"].AsInt(), 8) << "the last preset of a key wins";
  EXPECT_EQ(report["ads"].Dump(), "[]");
  EXPECT_EQ(report["input"]["eventsFed"].AsInt(), 3);
  EXPECT_EQ(report["errors"].Size(), 0u);
  EXPECT_EQ(RunSluice(args).out, r.out) << "a repeat run reports the same";

  // No screen at all: null.
  CommandRun bare = RunSluice("sim --scene scenes/Sandbox --frames 1");
  ASSERT_EQ(bare.exitCode, 0);
  EXPECT_TRUE(Report(bare)["screen"].IsNull());
}

// A UI point that does not resolve when its event is due fails the run with the file and the place;
// the shot of it writes no picture.
TEST_F(SimScreens, AUiPointThatDoesNotResolveFailsTheRun) {
  const std::string hidden = Script("hidden.json", R"({"input": [{"t": 0, "back": true},
      {"t": 0.1, "down": {"ui": "UI/Shop/Panel/btn_Close"}}, {"t": 0.2, "up": [0, 0]}]})");
  CommandRun r = RunSluice("sim --scene " + kScene + " --frames 30 --input '" + hidden + "'");
  EXPECT_EQ(r.exitCode, 1);
  JsonValue report = Report(r);
  ASSERT_EQ(report["errors"].Size(), 1u) << r.out;
  EXPECT_EQ(report["errors"].At(0).AsString(),
            hidden + ": /input/1/down/ui: 'UI/Shop/Panel/btn_Close' is not active (its screen is not shown)");
  EXPECT_EQ(report["input"]["eventsFed"].AsInt(), 1);

  const std::string png = (dir.Path() / "x.png").string();
  CommandRun shot = RunSluice("shot --scene " + kScene + " --frames 20 --out '" + png + "' --input '" + hidden + "'", true);
  EXPECT_EQ(shot.exitCode, 1);
  EXPECT_NE(shot.out.find(hidden + ": /input/1/down/ui: "), std::string::npos) << shot.out;
  EXPECT_FALSE(fs::exists(png));
}

TEST_F(SimScreens, PresetsAreIntsOrFloatsAndAnythingElseIsRefused) {
  const struct {
    const char* pref;
    const char* message;  // empty: accepted
  } cases[] = {
      {"Coin=12.75", ""},
      {"Hint=-3", ""},
      {"TimeShowAds=1e2", ""},
      {"Coin", "is not KEY=VALUE"},
      {"=1", "has no key of 1 to 128 characters"},
      {"Co-in=1", "has a key that is not letters, digits and '_'"},
      {"Coin=", "has a value that is neither"},
      {"Coin=0x10", "has a value that is neither"},
      {"Coin=nan", "has a value that is neither"},
      {"Coin=1e99", "has a value that is neither"},
      {"Coin=1.5.2", "has a value that is neither"},
      {"Hint=2147483648", "has a whole number beyond an int"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"sim --scene scenes/Sandbox --frames 1", "shot --frames 1 --out /dev/null"}) {
      CommandRun r = RunSluice(std::string(command) + " --pref '" + c.pref + "'", true);
      if (!*c.message) {
        EXPECT_EQ(r.exitCode, 0) << command << " " << c.pref << "\n" << r.out;
        continue;
      }
      EXPECT_EQ(r.exitCode, 2) << command << " " << c.pref;
      EXPECT_NE(r.out.find(std::string("--pref: \"") + c.pref + "\" " + c.message), std::string::npos) << r.out;
    }
  }
  // An int and a float preset land in the store as such.
  JsonValue store = Report(RunSluice("sim --scene scenes/Sandbox --frames 1 --pref Coin=12.75 --pref Hint=-3"));
  EXPECT_EQ(store["coins"].AsNumber(), 12.75);
  EXPECT_EQ(store["hints"].AsInt(), -3);
}

}  // namespace
}  // namespace sluice
