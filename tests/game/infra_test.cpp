// Singleton bases, the frame-time overlay, natural order and the ambient effects.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/world.h"
#include "infra/fps_display.h"
#include "infra/my_comparer.h"
#include "infra/singleton.h"
#include "infra/weather_controller.h"

namespace sluice {
namespace {

// Checks small support classes one at a time, with a fresh world for each test that needs one.
// Solo and Mono do almost nothing themselves; they exist to instantiate two singleton bases that
// treat duplicates differently. The first base sorts them out when the instance is first read and
// removes only the extra component, while the second destroys the later copy's whole object as the
// component is added. Both create an instance when none exists and return null once the world has
// quit. The remaining tests cover the frame-time average, the name ordering and the random choice
// of weather effect.
class Solo : public Knamespace::Singleton<Solo> {
  SLUICE_COMPONENT(Solo)
 public:
  int awakeHooks = 0;
  void OnAwake() override { ++awakeHooks; }
};

class Mono : public MonoSingleton<Mono> {
  SLUICE_COMPONENT(Mono)
};

TEST(SingletonTest, CreatesPersistentInstanceWhenNoneExists) {
  World world;
  LogCapture log;
  Solo* s = Solo::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Owner().Name(), "(Singleton)Solo");
  EXPECT_EQ(s->awakeHooks, 1);
  EXPECT_TRUE(log.Contains(
      "[Singleton<Solo>] An instance is needed in the scene and no existing instances were found, so a new instance will be created."));
  EXPECT_EQ(s->Owner().GetScene()->Name(), "DontDestroyOnLoad");
  // Replacing the scenes would destroy an ordinary object; the instance survives because it lives
  // in the persistent scene.
  world.ReplaceScenes("Other");
  EXPECT_EQ(Solo::Instance(), s);
}

TEST(SingletonTest, KeepsTheFirstOfSeveralAndStopsWhileQuitting) {
  World world;
  Solo* first = world.CreateObject("one")->AddComponent<Solo>();
  Solo* second = world.CreateObject("two")->AddComponent<Solo>();
  Ref<Solo> r2(second);
  LogCapture log;
  // Both components exist until this first read, which searches the world, keeps the first and
  // marks the other for removal at the end of the frame.
  EXPECT_EQ(Solo::Instance(), first);
  EXPECT_TRUE(log.Contains(
      "[Singleton<Solo>] There should never be more than one Singleton of type Solo in the scene, but 2 were found. "
      "The first instance found will be used, and all others will be destroyed."));
  world.Step(0.01f);
  EXPECT_FALSE(r2) << "the extra component goes";
  EXPECT_NE(world.FindObject("two"), nullptr) << "its object stays";
  log.Clear();
  EXPECT_EQ(Solo::Instance(), first);
  EXPECT_TRUE(log.Lines().empty()) << "later reads do not search";

  world.Quit();
  // Read twice on purpose: every read after quitting returns null and writes its own log line, so
  // the count is 2.
  EXPECT_EQ(Solo::Instance(), nullptr);
  EXPECT_EQ(Solo::Instance(), nullptr);
  EXPECT_EQ(log.Count("[Singleton<Solo>] Instance will not be returned because the application is quitting."), 2);
}

TEST(SingletonTest, FreshWorldStartsClean) {
  {
    // The quitting flag and the found instance outlive a single world, so a new world has to clear
    // them. The inner scope destroys the old world first.
    World old;
    Solo::Instance();
    old.Quit();
  }
  World world;
  EXPECT_FALSE(Knamespace::SingletonBase::Quitting());
  Solo* s = Solo::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(&s->GetWorld(), &world);
}

TEST(MonoSingletonTest, SecondCopyDestroysItselfAtOnce) {
  World world;
  Mono* first = world.CreateObject("first")->AddComponent<Mono>();
  LogCapture log;
  GameObject* second = world.CreateObject("second");
  // The object is gone by the time AddComponent returns, so afterwards only this Ref may be used,
  // not `second`.
  Ref<GameObject> r(second);
  second->AddComponent<Mono>();
  EXPECT_FALSE(r) << "destroyed immediately, not at the end of the frame";
  EXPECT_TRUE(log.Contains("Another instance of Mono is already exist! Destroying self..."));
  EXPECT_EQ(Mono::Instance(), first);
  // Removes the only instance at once, so the next read finds none and must create a temporary
  // one.
  world.DestroyImmediate(&first->Owner());
  log.Clear();
  Mono* temp = Mono::Instance();
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->Owner().Name(), "Temp Instance of Mono");
  EXPECT_TRUE(log.Contains("No instance of Mono, a temporary one is created."));
  world.Quit();
  EXPECT_EQ(Mono::Instance(), nullptr);
}

TEST(FPSDisplayTest, AverageTargetAndText) {
  World world;
  auto* fps = world.CreateObject("fps")->AddComponent<FPSDisplay>();
  EXPECT_EQ(fps->deltaTime, 0);
  world.Step(1.0f / 60);
  EXPECT_EQ(world.GetTime().targetFrameRate, 60);
  // Each frame moves the average a tenth of the way towards the frame's time. From 0, one frame of
  // 16.7 ms gives 1.67 ms, shown as 600 fps; after 300 more frames the gap has all but vanished.
  EXPECT_NEAR(fps->deltaTime, 0.1f / 60, 1e-7);
  EXPECT_EQ(fps->Text(), "1.7 ms (600 fps)") << "starts high and settles";
  for (int i = 0; i < 300; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(fps->Text(), "16.7 ms (60 fps)");
  auto o = fps->Layout(1080, 1920);
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 38);
  EXPECT_EQ(o.fontSize, 38);
  EXPECT_EQ(o.color, Color(1, 0, 0, 1));
  EXPECT_EQ(FPSDisplay::FormatText(0.0125f), "12.5 ms (80 fps)");
}

TEST(MyComparerTest, NaturalOrder) {
  MyComparer cmp;
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"Map_2", "Map_10", -1}, {"map_10", "Map_2", 1}, {"abc", "ABC", 0}, {"a", "ab", -1},
      {"x9y", "x10", -1},      {"99999999999999999999", "100000000000000000000", -1},
      {"a1b2", "a1b10", -1},   {"", "a", -1}, {"Level", "level", 0},
  };
  // Runs of digits compare as numbers and letters ignore case. The long pair has 20 and 21 digits,
  // too large for a 64-bit integer, and must still order by value. Only the sign of the result is
  // compared.
  for (auto& c : cases) {
    int r = cmp.Compare(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  std::vector<std::string> v{"Map_10", "map_1", "Map_2", "Map_01b"};
  std::sort(v.begin(), v.end(), cmp);
  // 1 and 01 are equal as numbers, so the trailing b decides and puts Map_01b after map_1.
  EXPECT_EQ(v, (std::vector<std::string>{"map_1", "Map_01b", "Map_2", "Map_10"}));
}

TEST(WeatherTest, NewestRegistersAndAtMostOneEffectShows) {
  World world;
  auto* old = world.CreateObject("old")->AddComponent<WeatherController>();
  Ref<WeatherController> rold(old);
  auto* w = world.CreateObject("w")->AddComponent<WeatherController>();
  world.Step(0.01f);
  EXPECT_FALSE(rold);
  EXPECT_EQ(WeatherController::instance.Get(), w);

  w->RandomWeather();  // empty set: nothing happens
  for (int i = 0; i < 3; ++i) {
    GameObject* e = world.CreateObject("fx" + std::to_string(i));
    e->SetActive(false);
    w->weather.emplace_back(e);
  }
  // A fixed seed makes the 200 draws repeatable.
  Random::Seed(7);
  int none = 0;
  for (int draw = 0; draw < 200; ++draw) {
    w->RandomWeather();
    int active = 0;
    for (auto& e : w->weather) active += e->IsActiveSelf() ? 1 : 0;
    ASSERT_LE(active, 1);
    none += active == 0;
  }
  // At two in five, about 80 of the 200 draws show nothing; the limits of 40 and 120 leave wide
  // room on both sides.
  EXPECT_GT(none, 40) << "two draws in five show nothing with three effects";
  EXPECT_LT(none, 120);
  w->StopWeather();
  for (auto& e : w->weather) EXPECT_FALSE(e->IsActiveSelf());
}

}  // namespace
}  // namespace sluice
