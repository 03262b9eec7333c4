#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/button.h"
#include "engine/ui/drag_forwarder.h"
#include "engine/ui/grid.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/touch_handler.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace sluice {

// A component with bindable methods, as a screen would have.
class ClickTarget : public Component {
  SLUICE_COMPONENT(ClickTarget)
 public:
  int plays = 0;
  void ClickPlay() { ++plays; }
};
class DerivedClickTarget : public ClickTarget {
  SLUICE_COMPONENT(DerivedClickTarget)
};
SLUICE_UI_ACTION(ClickTarget, ClickPlay);

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A 1080x1920 screen: one screen pixel per reference pixel; canvas (0, 0) is screen (540, 960).
struct UiInputFixture : ::testing::Test {
  World world;
  GameObject* canvas = world.CreateObject("canvas");
  UiRoot* root = canvas->AddComponent<UiRoot>();
  Input& input = Input::Ensure(world);

  void SetUp() override {
    UiSystem::Of(world).SetScreenSize({1080, 1920});
    world.Step(kFrame);
  }
  static Vec2 Screen(Vec2 canvasPoint) { return {540 + canvasPoint.x, 960 - canvasPoint.y}; }
  void Frame() { world.Step(kFrame); }
  void Down(Vec2 at) {
    input.Press(Screen(at));
    Frame();
  }
  void Move(Vec2 to) {
    input.Move(Screen(to));
    Frame();
  }
  void Up() {
    input.Release();
    Frame();
  }

  GameObject* Rect(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
    GameObject* o = world.CreateObject(name, parent ? parent : canvas);
    o->SetLocalPosition({pos.x, pos.y, 0});
    UiRect::Ensure(*o).size = size;
    return o;
  }
  struct Counts {
    int clicks = 0, presses = 0, releases = 0, dragOvers = 0;
  };
  Button* MakeButton(const char* name, GameObject* parent, Vec2 pos, Vec2 size, Counts& c) {
    Button* b = Rect(name, parent, pos, size)->AddComponent<Button>();
    b->onClick.Subscribe([&c] { ++c.clicks; });
    b->onDragOver.Subscribe([&c] { ++c.dragOvers; });
    b->onPress.Subscribe([&c](bool down) { ++(down ? c.presses : c.releases); });
    return b;
  }
};

TEST_F(UiInputFixture, ClickNeedsPressAndReleaseOverTheSameButtonWithoutLeaving) {
  struct Step {
    char action;  // 'd' down, 'm' move, 'u' up
    Vec2 at;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int clicks, presses, releases, dragOvers;
  };
  const Vec2 in{10, 0}, in2{-30, 20}, out{300, 0};
  const Case cases[] = {
      {"tap", {{'d', in}, {'u', in}}, 1, 1, 1, 0},
      {"move within then release", {{'d', in}, {'m', in2}, {'u', in2}}, 1, 1, 1, 0},
      {"slide off, release outside", {{'d', in}, {'m', out}, {'u', out}}, 0, 1, 1, 0},
      {"slide off and back", {{'d', in}, {'m', out}, {'m', in}, {'u', in}}, 0, 1, 1, 0},
      {"press outside, release over", {{'d', out}, {'m', in}, {'u', in}}, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Counts n;
    Button* b = MakeButton("play", nullptr, {0, 0}, {200, 100}, n);
    for (const Step& s : c.steps) {
      if (s.action == 'd') Down(s.at);
      else if (s.action == 'm') Move(s.at);
      else Up();
    }
    EXPECT_EQ(n.clicks, c.clicks) << c.name;
    EXPECT_EQ(n.presses, c.presses) << c.name;
    EXPECT_EQ(n.releases, c.releases) << c.name;
    EXPECT_EQ(n.dragOvers, c.dragOvers) << c.name;
    EXPECT_FALSE(b->IsPressed()) << c.name;
    world.DestroyImmediate(&b->Owner());
  }
}

TEST_F(UiInputFixture, PressedStateLastsWhileHeldOver) {
  Counts n;
  Button* b = MakeButton("b", nullptr, {0, 0}, {100, 100}, n);
  Down({0, 0});
  EXPECT_TRUE(b->IsPressed());
  EXPECT_EQ(UiSystem::Of(world).PressedObject(), &b->Owner());
  Move({0, 200});
  EXPECT_FALSE(b->IsPressed());  // touch exit ends the press
  Up();
  EXPECT_EQ(UiSystem::Of(world).PressedObject(), nullptr);
}

TEST_F(UiInputFixture, TheTopmostTouchableObjectGetsThePress) {
  Counts under, over, other;
  MakeButton("under", nullptr, {0, 0}, {200, 200}, under);
  Button* top = MakeButton("over", nullptr, {50, 0}, {200, 200}, over);
  Down({60, 0});
  Up();
  EXPECT_EQ(over.clicks, 1);
  EXPECT_EQ(under.clicks, 0);

  // Where only the lower one is, it gets the touch; an inactive or disabled button is not there.
  Down({-80, 0});
  Up();
  EXPECT_EQ(under.clicks, 1);
  top->Owner().SetActive(false);
  Down({60, 0});
  Up();
  EXPECT_EQ(under.clicks, 2);
  top->Owner().SetActive(true);
  top->SetEnabled(false);
  Down({60, 0});
  Up();
  EXPECT_EQ(under.clicks, 3);
  top->SetEnabled(true);

  // A dialog background that blocks touches hides both.
  GameObject* dialog = Rect("dialog", nullptr, {0, 0}, {1080, 1920});
  dialog->AddComponent<UiSprite>()->blocksTouches = true;
  Down({60, 0});
  Up();
  EXPECT_EQ(over.clicks, 1);
  EXPECT_EQ(under.clicks, 3);

  // A root with a higher sorting order is above, whatever the hierarchy.
  GameObject* popupCanvas = world.CreateObject("popup");
  popupCanvas->AddComponent<UiRoot>()->sortingOrder = 1;
  MakeButton("popupButton", popupCanvas, {60, 0}, {50, 50}, other);
  root->sortingOrder = 0;
  Down({60, 0});
  Up();
  EXPECT_EQ(other.clicks, 1);
}

TEST_F(UiInputFixture, NotTouchableOutsideItsPanelsClip) {
  GameObject* view = Rect("view", nullptr, {0, 0}, {200, 200});
  auto* p = view->AddComponent<Panel>();
  p->clipping = true;
  Counts n;
  MakeButton("item", view, {0, 80}, {100, 100}, n);  // sticks out of the window's top
  Down({0, 50});  // inside the item and the window
  Up();
  EXPECT_EQ(n.clicks, 1);
  Down({0, 120});  // inside the item, outside the window
  Up();
  EXPECT_EQ(n.clicks, 1);
}

TEST_F(UiInputFixture, ClickBindingsCallRegisteredMethods) {
  GameObject* screen = world.CreateObject("screen");
  auto* target = screen->AddComponent<ClickTarget>();
  auto* derived = screen->AddComponent<DerivedClickTarget>();
  Counts n;
  Button* b = MakeButton("play", nullptr, {0, 0}, {100, 100}, n);
  b->onClickBindings = {{target, "ClickPlay"}, {derived, "ClickPlay"}, {target, "NoSuchMethod"}};
  LogCapture log;
  Down({0, 0});
  Up();
  EXPECT_EQ(target->plays, 1);
  EXPECT_EQ(derived->plays, 1);  // found through its base's registration
  EXPECT_EQ(n.clicks, 1);
  EXPECT_TRUE(log.Contains("'play': no action ClickTarget.NoSuchMethod"));

  // A binding whose target is gone is skipped; a disabled (non-interactable) button raises nothing.
  world.DestroyImmediate(derived);
  b->interactable = false;
  Down({0, 0});
  Up();
  EXPECT_EQ(target->plays, 1);
  b->interactable = true;
  Down({0, 0});
  Up();
  EXPECT_EQ(target->plays, 2);
}

TEST_F(UiInputFixture, WorldTouchHandlersFollowTheSameRules) {
  // 9.6 units of half height on a 1920-pixel screen: 100 pixels per unit, centred on the origin.
  GameObject* camObj = world.CreateObject("Main Camera");
  camObj->SetLocalPosition({0, 0, -10});
  camObj->AddComponent<Camera>()->orthographicSize = 9.6f;
  GameObject* start = world.CreateObject("Button_Start");
  start->SetLocalPosition({1, 1, 0});
  auto* h = start->AddComponent<TouchHandler>();
  h->size = {2, 1};
  std::vector<std::string> events;
  h->onTouchDown.Subscribe([&] { events.push_back("down"); });
  h->onTouchExit.Subscribe([&] { events.push_back("exit"); });
  h->onTouchUp.Subscribe([&] { events.push_back("up"); });
  h->onClick.Subscribe([&] { events.push_back("click"); });
  world.Step(kFrame);

  Down({150, 100});
  Up();
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click"}));
  events.clear();
  Down({150, 100});
  Move({500, 100});
  Up();
  EXPECT_EQ(events, (std::vector<std::string>{"down", "exit"}));
  events.clear();

  // Rotation and scale of the object apply to its rectangle.
  start->SetLocalRotationZ(90);
  Down({100, 180});  // 0.8 above the centre: inside the turned 2x1 rectangle
  Up();
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click"}));
  events.clear();
  start->SetLocalRotationZ(0);

  // A nearer handler (smaller z) over it wins, and a UI button over both wins over the world.
  GameObject* front = world.CreateObject("front");
  front->SetLocalPosition({1, 1, -1});
  int frontClicks = 0;
  front->AddComponent<TouchHandler>()->onClick.Subscribe([&] { ++frontClicks; });
  world.Step(kFrame);
  Down({100, 100});
  Up();
  EXPECT_EQ(frontClicks, 1);
  EXPECT_TRUE(events.empty());
  Counts n;
  MakeButton("hud", nullptr, {100, 100}, {50, 50}, n);
  Down({100, 100});
  Up();
  EXPECT_EQ(n.clicks, 1);
  EXPECT_EQ(frontClicks, 1);
}

TEST_F(UiInputFixture, WorldHandlersUseTheMainCameraAndTheirCollider) {
  // 9.6 units of half height on a 1920-pixel screen: 100 pixels per unit, centred on the origin.
  GameObject* camObj = world.CreateObject("Main Camera");
  camObj->SetLocalPosition({0, 0, -10});
  camObj->AddComponent<Camera>()->orthographicSize = 9.6f;
  PhysicsWorld::Ensure(world);
  GameObject* start = world.CreateObject("Btn_SelectLevel");
  start->SetLocalPosition({2, 0, 0});
  start->AddComponent<CircleCollider>()->SetRadius(0.5f);
  auto* h = start->AddComponent<TouchHandler>();
  h->size = {4, 4};  // the collider, not this rectangle, decides
  int clicks = 0;
  h->onClick.Subscribe([&] { ++clicks; });
  world.Step(kFrame);

  Down({240, 0});  // 0.4 units from the centre: in the circle
  Up();
  EXPECT_EQ(clicks, 1);
  Down({260, 60});  // in the rectangle, outside the circle
  Up();
  EXPECT_EQ(clicks, 1);
}

// The engine's own pointer (window events or a script) drives the UI without any wiring.
TEST(UiInput, TheEnginePointerDrivesTheUi) {
  World world;
  Input& input = Input::Ensure(world);
  UiSystem::Of(world).SetScreenSize({1080, 1920});
  GameObject* canvas = world.CreateObject("canvas");
  canvas->AddComponent<UiRoot>();
  GameObject* b = world.CreateObject("btn", canvas);
  UiRect::Ensure(*b).size = {200, 200};
  int clicks = 0;
  b->AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });
  input.Script().Tap({540, 960}).Wait(2).Press({540, 960}).Drag({900, 960}, 5).Release();
  for (int i = 0; i < 12; ++i) world.Step(kFrame);
  EXPECT_TRUE(input.Script().Done());
  EXPECT_EQ(clicks, 1);  // the tap; the press that slid off does not click
}

struct ScrollFixture : UiInputFixture {
  GameObject* view = nullptr;
  ScrollView* scroll = nullptr;
  Panel* panel = nullptr;
  Grid* grid = nullptr;
  Counts first;

  // A 400x400 window onto a column of ten 100x100 buttons, the first at the window's top.
  void SetUp() override {
    UiInputFixture::SetUp();
    view = Rect("view", nullptr, {0, 0}, {400, 400});
    panel = view->AddComponent<Panel>();
    panel->clipping = true;
    scroll = view->AddComponent<ScrollView>();
    scroll->inertia = false;
    GameObject* gridObj = world.CreateObject("grid", view);
    gridObj->SetLocalPosition({0, 150, 0});
    grid = gridObj->AddComponent<Grid>();
    grid->cellSize = {100, 100};
    grid->columns = 1;
    for (int i = 0; i < 10; ++i) {
      Counts dummy;
      Button* b = i == 0 ? MakeButton("level1", gridObj, {}, {100, 100}, first)
                         : Rect(("level" + std::to_string(i + 1)).c_str(), gridObj, {}, {100, 100})->AddComponent<Button>();
      b->Owner().AddComponent<DragForwarder>();
    }
    world.Step(kFrame);  // the grid lays itself out
  }
  float Y() const { return view->LocalPosition().y; }
};

TEST_F(ScrollFixture, GridLaysOutTheColumn) {
  GameObject* g = &grid->Owner();
  EXPECT_EQ(g->Child(0)->LocalPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(g->Child(9)->LocalPosition(), (Vec3{0, -900, 0}));
  grid->columns = 4;
  grid->cellSize = {251, 251};
  g->Child(1)->SetActive(false);
  grid->Reposition();
  EXPECT_EQ(g->Child(2)->LocalPosition(), (Vec3{251, 0, 0}));
  EXPECT_EQ(g->Child(5)->LocalPosition(), (Vec3{0, -251, 0}));
}

TEST_F(ScrollFixture, DragOnTheViewScrollsWithinTheContent) {
  // The column is 100 wide: at x = 150 the pointer is on the window itself.
  Down({150, 0});
  Move({150, 100});
  EXPECT_FLOAT_EQ(Y(), 100);
  EXPECT_FLOAT_EQ(panel->clipOffset.y, -100);
  Move({150, 1000});  // far past the last row: the content stops with its bottom at the window's
  EXPECT_FLOAT_EQ(Y(), 600);
  EXPECT_FLOAT_EQ(panel->clipOffset.y, -600);
  EXPECT_FLOAT_EQ(view->LocalPosition().x, 0);  // vertical only
  Move({150, -500});
  EXPECT_FLOAT_EQ(Y(), 0);  // and never above the first row
  Up();
  EXPECT_EQ(first.clicks, 0);
}

TEST_F(ScrollFixture, DragStartingOnAButtonScrollsAndCancelsItsClick) {
  Down({0, 150});  // on level1
  Move({0, 155});  // under the drag threshold: still a press
  EXPECT_FLOAT_EQ(Y(), 0);
  Move({0, 250});
  EXPECT_FLOAT_EQ(Y(), 100);  // the whole movement since the press scrolls
  EXPECT_EQ(first.releases, 1);  // the press was cancelled at once
  Move({0, 150});  // back over the button: no hover events once scrolling
  Up();
  EXPECT_EQ(first.clicks, 0);
  EXPECT_EQ(first.presses, 1);
  EXPECT_EQ(first.releases, 1);
  EXPECT_EQ(first.dragOvers, 0);

  // A small wobble is still a click.
  Down({0, 150});
  Move({4, 146});
  Up();
  EXPECT_EQ(first.clicks, 1);
}

TEST_F(ScrollFixture, InertiaGlidesAfterReleaseAndStopsAtTheEnd) {
  scroll->inertia = true;
  Down({150, 0});
  for (int i = 1; i <= 5; ++i) Move({150, 20.0f * i});
  Up();
  const float released = Y();
  EXPECT_GT(scroll->Velocity().y, 0);
  Frame();
  EXPECT_GT(Y(), released);
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_EQ(scroll->Velocity(), Vec2{});
  EXPECT_LE(Y(), 600.0f);
  // A touch on an item catches the gliding list.
  Down({150, 0});
  Move({150, -300});
  Up();
  EXPECT_LT(scroll->Velocity().y, 0);
  Down({0, 0});  // on whichever item is in the window's middle
  EXPECT_EQ(scroll->Velocity(), Vec2{});
  Up();
}

TEST_F(ScrollFixture, ContentShorterThanTheWindowStaysAtTheTop) {
  GameObject* g = &grid->Owner();
  for (int i = 9; i >= 2; --i) world.DestroyImmediate(g->Child(static_cast<size_t>(i)));
  Down({150, 0});
  Move({150, 300});
  EXPECT_FLOAT_EQ(Y(), 0);
  Up();
}

}  // namespace
}  // namespace sluice
