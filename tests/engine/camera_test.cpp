// The orthographic camera: screen <-> world for screens of any shape, viewports and a turned
// camera, and which camera is the main one.

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/world.h"

namespace sluice {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  Camera* Make(const char* name, float size, Vec3 pos) {
    GameObject* o = world.CreateObject(name);
    o->SetPosition(pos);
    auto* c = o->AddComponent<Camera>();
    c->orthographicSize = size;
    return c;
  }
  World world;
};

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

TEST_F(CameraTest, ScreenPointsMapToTheVisibleRectangleOnAnyShape) {
  Camera* cam = Make("Main Camera", 14, {0, 0, -10});
  struct Case {
    int w, h;
    float halfWidth;
  };
  // The reference 9:16 frame shows 15.75 x 28 units; a taller screen keeps the height here (the
  // framing controller grows the size), a wider one shows more width.
  for (const Case& c : {Case{1080, 1920, 7.875f}, Case{1080, 2400, 6.3f}, Case{1536, 2048, 10.5f}, Case{540, 960, 7.875f}}) {
    Screen::SetSize(c.w, c.h);
    const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
    EXPECT_NEAR(cam->HalfWidth(), c.halfWidth, 1e-4f);
    ExpectNear(cam->ScreenToWorldPoint({w / 2, h / 2, 0}), {0, 0, -10}, "centre");
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {-c.halfWidth, 14, 0}, "top-left, 10 in front");
    ExpectNear(cam->ScreenToWorldPoint({w, h, 0}), {c.halfWidth, -14, -10}, "bottom-right");
    ExpectNear(cam->WorldToScreenPoint({c.halfWidth / 2, -7, 0}), {w * 0.75f, h * 0.75f, 10}, "back to the screen");
  }
}

TEST_F(CameraTest, ViewportAndTurnAreRespectedBothWays) {
  Screen::SetSize(1000, 2000);
  Camera* cam = Make("inset", 2, {3, 4, -10});
  cam->viewportRect = {0.5f, 0, 0.5f, 0.5f};  // the bottom-right quarter: 500 x 1000 pixels
  cam->Owner().SetRotationZ(90);
  EXPECT_NEAR(cam->Aspect(), 0.5f, 1e-6f);
  ExpectNear(cam->ScreenToWorldPoint({750, 1500, 0}), {3, 4, -10}, "the viewport's centre");
  // Right on the screen is the camera's right axis, which points along world +y when turned by 90.
  ExpectNear(cam->ScreenToWorldPoint({1000, 1500, 0}), {3, 5, -10}, "the viewport's right edge");
  ExpectNear(cam->ScreenToWorldPoint({750, 1000, 0}), {1, 4, -10}, "the viewport's top edge");
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3.5f, 3.2f, 5}, Vec3{-20, 40, -1}})
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p, "round trip");
}

TEST_F(CameraTest, MainIsTheCameraTaggedMainCameraElseTheFirst) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* first = Make("effects", 14, {});
  Camera* second = Make("main", 14, {});
  EXPECT_EQ(Camera::Main(), first);
  second->Owner().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), second);
  second->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), first);
  {
    World other;  // another world's cameras are not this world's
    EXPECT_EQ(Camera::Main(), nullptr);
    world.MakeCurrent();
  }
  world.DestroyImmediate(&first->Owner());
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace sluice
