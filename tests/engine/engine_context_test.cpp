// The engine's "current" state belongs to a world: what one world sets (screen size, physics layers,
// asset library, store, link handler) is gone in a fresh world, objects made current are weak
// references in every world, and the current world falls back to the one before it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/physics/physics_config.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "engine/world.h"

namespace sluice {
namespace {

TEST(EngineContextTest, AFreshWorldStartsWithTheDefaults) {
  PhysicsLayers fileLayers;
  PhysicsSettings fileSettings;
  std::string error;
  ASSERT_TRUE(PhysicsLayers::LoadFile(PhysicsLayers::DefaultPath(), fileLayers, fileSettings, error)) << error;

  // Kept alive past the first world, so that only the world's reference to them can go.
  AssetLibrary library("/nonexistent/assets");
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();
  {
    World first;
    Screen::SetSize(320, 240);
    PhysicsLayers layers;
    layers.SetName(7, "OnlyInTheFirstWorld");
    PhysicsSettings settings;
    settings.gravity = {0, 0};
    PhysicsLayers::SetCurrent(layers, settings);
    library.MakeCurrent();
    store->MakeCurrent();

    EXPECT_EQ(Screen::Width(), 320);
    EXPECT_EQ(PhysicsLayers::IndexOf("OnlyInTheFirstWorld"), 7);
    EXPECT_EQ(&AssetLibrary::Current(), &library);
    EXPECT_EQ(PrefStore::Current(), store.get());
  }

  World fresh;
  EXPECT_EQ(Screen::Width(), Screen::kDefaultWidth);
  EXPECT_EQ(Screen::Height(), Screen::kDefaultHeight);
  EXPECT_EQ(PhysicsLayers::IndexOf("OnlyInTheFirstWorld"), -1);
  for (int i = 0; i < PhysicsLayers::kCount; ++i) EXPECT_EQ(PhysicsLayers::Current().NameOf(i), fileLayers.NameOf(i)) << i;
  EXPECT_EQ(PhysicsLayers::CurrentSettings().gravity.y, fileSettings.gravity.y);
  EXPECT_NE(&AssetLibrary::Current(), &library);
  EXPECT_EQ(AssetLibrary::Current().Root(), AssetLibrary::DefaultRoot());
  EXPECT_EQ(PrefStore::Current(), nullptr);
}

// OpenURL with no handler would start a browser, so the handler's scope is shown with two handlers.
TEST(EngineContextTest, EachWorldHasItsOwnLinkHandler) {
  std::vector<std::string> calls;
  World outer;
  Platform::SetUrlHandler([&](const std::string&) {
    calls.push_back("outer");
    return true;
  });
  {
    World inner;
    Platform::SetUrlHandler([&](const std::string&) {
      calls.push_back("inner");
      return true;
    });
    EXPECT_TRUE(Platform::OpenURL("https://example.com"));
  }
  EXPECT_TRUE(Platform::OpenURL("https://example.com"));
  EXPECT_EQ(calls, (std::vector<std::string>{"inner", "outer"}));
}

TEST(EngineContextTest, ObjectsMadeCurrentAreWeakInEveryWorld) {
  auto library = std::make_unique<AssetLibrary>("/nonexistent/assets");
  auto store = PrefStore::InMemory();
  World first;
  library->MakeCurrent();
  store->MakeCurrent();
  {
    World second;  // current now; the first world's references go while it is not current
    library.reset();
    store.reset();
  }
  EXPECT_EQ(PrefStore::Current(), nullptr);
  EXPECT_EQ(AssetLibrary::Current().Root(), AssetLibrary::DefaultRoot());
}

TEST(EngineContextTest, AnObjectMadeCurrentOutsideAnyWorldIsNotSeenByAWorld) {
  auto store = PrefStore::InMemory();
  store->MakeCurrent();
  EXPECT_EQ(PrefStore::Current(), store.get());
  {
    World world;
    EXPECT_EQ(PrefStore::Current(), nullptr);
  }
  EXPECT_EQ(PrefStore::Current(), store.get()) << "outside any world again";
  store.reset();
  EXPECT_EQ(PrefStore::Current(), nullptr);
}

TEST(EngineContextTest, WhenTheCurrentWorldGoesTheLastMadeCurrentOfTheOthersIs) {
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  auto c = std::make_unique<World>();
  b.reset();  // not current: nothing changes
  EXPECT_EQ(World::Current(), c.get());
  c.reset();
  EXPECT_EQ(World::Current(), a.get()) << "never the destroyed b";
  auto d = std::make_unique<World>();
  a->MakeCurrent();
  EXPECT_EQ(World::Current(), a.get());
  a.reset();
  EXPECT_EQ(World::Current(), d.get());
  d.reset();
  EXPECT_EQ(World::Current(), nullptr);
}

TEST(EngineContextTest, ACameraConvertsWithItsOwnWorldsScreen) {
  World portrait;
  Screen::SetSize(1000, 2000);
  auto* cam = portrait.CreateObject("Camera")->AddComponent<Camera>();
  World landscape;  // current now, with a screen of its own
  Screen::SetSize(2000, 1000);
  EXPECT_EQ(Screen::Width(portrait), 1000);
  EXPECT_NEAR(cam->Aspect(), 0.5f, 1e-6f);
}

}  // namespace
}  // namespace sluice
