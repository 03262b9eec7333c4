// `play` keeps the player's progress where it survives a restart: in --data-dir, else in the user's
// data folder; it opens on the loading scene, which hands over to the game scene.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/json_value.h"
#include "engine/store.h"
#include "engine/world.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;
using testing_support::CommandRun;
using testing_support::RunSluice;

const fs::path kScripts = fs::path(SLUICE_TEST_DIR) / "scenarios" / "scripts";

// As in pointer_options_test: the GL driver's last allocations are not ours to leak-check.
struct PlayEnvironment {
  explicit PlayEnvironment(const fs::path& dataHome) {
    ::setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    if (const char* old = ::getenv("XDG_DATA_HOME")) oldHome = old;
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  }
  ~PlayEnvironment() {
    ::unsetenv("LSAN_OPTIONS");
    if (oldHome.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", oldHome.c_str(), 1);
  }
  std::string oldHome;
};

struct PlayData : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("sluice_play_data_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static int Stored(const fs::path& folder, const std::string& key) {
    World world;
    std::unique_ptr<PrefStore> store = PrefStore::Open(folder);
    return store->GetInt(key, -1);
  }
};

// Winning level 1, closing, then winning level 2 in a second run: the second run started from the
// first one's frontier, so the frontier moves on to 3 (a run that forgot it would stay at 1 and win
// level 2 off the frontier, leaving it there).
TEST_F(PlayData, ProgressSurvivesARestartOnADataFolder) {
  PlayEnvironment env(dir / "home");
  const std::string data = " --data-dir '" + (dir / "data").string() + "'";
  CommandRun first = RunSluice("play --level 1 --frames 260 --input '" + (kScripts / "level1_win.json").string() + "'" + data, true);
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_EQ(Stored(dir / "data", "CurrentPlayingLevel"), 2) << first.out;
  CommandRun second = RunSluice("play --level 2 --frames 270 --input '" + (kScripts / "level2_win.json").string() + "'" + data, true);
  ASSERT_EQ(second.exitCode, 0) << second.out;
  EXPECT_EQ(Stored(dir / "data", "CurrentPlayingLevel"), 3) << second.out;
  EXPECT_EQ(Stored(dir / "data", "IsCompletedLevel1"), 1);
  EXPECT_EQ(Stored(dir / "data", "IsCompletedLevel2"), 1);
  EXPECT_FALSE(fs::exists(dir / "home" / "Sluice")) << "--data-dir leaves the user's folder alone";
}

// Without --data-dir, play opens on the loading scene, whose game scene starts the game (level 1 is
// unlocked in the store) in the user's data folder; the tools keep theirs in memory.
TEST_F(PlayData, WithoutADataFolderPlayUsesTheUsersAndTheToolsUseMemory) {
  PlayEnvironment env(dir / "home");
  CommandRun sim = RunSluice("sim --level 1 --frames 5");
  ASSERT_EQ(sim.exitCode, 0) << sim.out;
  EXPECT_FALSE(fs::exists(dir / "home" / "Sluice"));

  CommandRun play = RunSluice("play --frames 120", true);
  ASSERT_EQ(play.exitCode, 0) << play.out;
  const fs::path folder = dir / "home" / "Sluice" / "Sluice";
  ASSERT_TRUE(fs::exists(folder / PrefStore::kFileName)) << play.out;
  EXPECT_EQ(Stored(folder, "IsUnlockedLevel1"), 1) << play.out;
  EXPECT_EQ(play.out.find("level_load_"), std::string::npos) << "no level without --level";
}

// A player who has been through the tutorial starts on the main menu; a level asked for on the command
// line is entered as the menu's play button enters one, so the menu neither covers it nor catches its
// touches: the winning script still wins.
TEST_F(PlayData, ALevelAskedForOnTheCommandLineIsNotBehindTheMenu) {
  {
    World world;
    PrefStore::Open(dir / "data")->SetInt("IsPlayTutorial", 1);
  }
  CommandRun r = RunSluice("sim --level 1 --seconds 4 --data-dir '" + (dir / "data").string() + "' --input '" +
                           (kScripts / "level1_win.json").string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::optional<JsonValue> report = JsonValue::Parse(r.out);
  ASSERT_TRUE(report) << r.out;
  EXPECT_EQ((*report)["outcome"].AsString(), "win") << r.out;
}

}  // namespace
}  // namespace sluice
