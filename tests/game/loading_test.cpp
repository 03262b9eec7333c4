// The loading scene: its label counts the load of the game scene in whole percent, never shows 100,
// and the game scene replaces it.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui/ui_label.h"
#include "engine/world.h"
#include "support/temp_root.h"
#include "ui/loading_manager.h"

namespace sluice {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(LoadingLabel, ShowsWholePercentsHalvesToEvenAnd99FromNinetyPercent) {
  const struct {
    float progress;
    const char* label;
  } cases[] = {
      {0, "LOADING 0%"},      {0.5f, "LOADING 50%"},  {0.3f, "LOADING 30%"},   {0.004f, "LOADING 0%"},
      {0.125f, "LOADING 12%"}, {0.375f, "LOADING 38%"}, {0.625f, "LOADING 62%"}, {0.899f, "LOADING 90%"},
      {0.9f, "LOADING 99%"},  {0.95f, "LOADING 99%"}, {1, "LOADING 99%"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadingManager::LabelFor(c.progress), c.label) << c.progress;
}

// The labels a loading scene shows frame by frame until it is replaced or its load has failed. The
// documents are parsed on a worker thread: the frames run until it is done, within a generous limit.
std::vector<std::string> WatchLoading(World& world) {
  std::vector<std::string> seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    LoadingManager* loading = world.FindObjectOfType<LoadingManager>();
    if (!loading) break;
    if (seen.empty() || seen.back() != loading->text->Text()) seen.push_back(loading->text->Text());
    if (const SceneLoad* op = loading->Operation(); op && op->IsDone()) break;
    world.Step(kFrame);
    std::this_thread::yield();
  }
  return seen;
}

TEST(LoadingScene, CountsTheGameSceneInAndHandsOverToIt) {
  World world;
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  store->MakeCurrent();
  AssetLibrary library;
  library.MakeCurrent();
  ASSERT_NE(library.LoadScene("scenes/Loading", &world), nullptr);
  std::vector<std::string> seen = WatchLoading(world);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), "LOADING 0%");
  EXPECT_EQ(seen.back(), "LOADING 99%");
  int last = -1;
  for (const std::string& s : seen) {
    EXPECT_NE(s, "LOADING 100%");
    const int percent = std::stoi(s.substr(8));
    EXPECT_GE(percent, last) << s;
    last = percent;
  }
  EXPECT_EQ(world.FindObjectOfType<LoadingManager>(), nullptr);
  ASSERT_NE(world.ActiveScene(), nullptr);
  EXPECT_EQ(world.ActiveScene()->Name(), "GamePlay");
  EXPECT_EQ(world.FindScene("Loading"), nullptr);
  EXPECT_EQ(world.FindObject("LoadingManager"), nullptr);
  EXPECT_TRUE(Game::Instance);
}

// A game scene that cannot be loaded leaves the loading scene in place, says so in the log, and the
// load reports its failure (for `play` to end with).
TEST(LoadingScene, AGameSceneThatDoesNotLoadIsReported) {
  testing_support::TempRoot root;
  root.Write("scenes/Loading.json", R"({"scene": "Loading", "objects": [
      {"name": "UI", "components": ["UiRoot"], "children": [
        {"name": "Label", "components": [{"UiRect": {"size": [800, 100]}}, {"UiLabel": {"text": ""}}]}]},
      {"name": "LoadingManager", "components": [{"LoadingManager": {"text": {"ref": "UI/Label"}}}]}]})");
  root.Write("scenes/GamePlay.json", R"({"scene": "GamePlay", "objects": [{"name": "X", "components": ["Nope"]}]})");
  World world;
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  store->MakeCurrent();
  AssetLibrary library(root.Path());
  library.MakeCurrent();
  LogCapture log;
  ASSERT_NE(library.LoadScene("scenes/Loading", &world), nullptr);
  WatchLoading(world);
  LoadingManager* loading = world.FindObjectOfType<LoadingManager>();
  ASSERT_NE(loading, nullptr);
  ASSERT_NE(loading->Operation(), nullptr);
  EXPECT_TRUE(loading->Operation()->IsDone());
  EXPECT_FALSE(loading->Operation()->Succeeded());
  EXPECT_TRUE(log.Contains("LoadingManager: the scene \"scenes/GamePlay\" did not load"));
  EXPECT_EQ(world.ActiveScene()->Name(), "Loading");
}

}  // namespace
}  // namespace sluice
