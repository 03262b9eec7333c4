// Camera framing for screens of several shapes, and the tutorial's pan with zoom.

#include <gtest/gtest.h>

#include "core/camera_controller.h"
#include "core/game.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ui/tweens.h"
#include "engine/world.h"

namespace sluice {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  // The controller, framed at creation, over a fresh camera rig.
  CameraController* Rig() {
    // The object is suspended so that every camera and backdrop is assigned before Resume
    // activates the controller, which frames them at that point.
    GameObject* go = world_.CreateSuspended("Cameras");
    auto* c = go->AddComponent<CameraController>();
    // The odd starting position proves that framing moves the camera; the effect cameras already
    // stand at the expected place.
    c->mainCam = Cam("Main Camera", {3, 4, -2});
    // The pan follows game time, unlike the tween's default of unscaled time.
    c->mainCam->Owner().AddComponent<TweenPosition>()->ignoreTimeScale = false;
    c->effectCamera1 = Cam("Effect 1", {0, 0, -10});
    c->effectCamera2 = Cam("Effect 2", {0, 0, -10});
    c->effectCamera3 = Cam("Effect 3", {0, 0, -10});
    c->effectCamera4 = Cam("Effect 4", {0, 0, -10});
    for (Ref<GameObject>* quad : {&c->meshWithTexture1, &c->meshWithTexture2, &c->meshWithTexture3, &c->meshWithTexture4})
      *quad = world_.CreateObject("Backdrop");
    world_.Resume(go);
    return c;
  }
  Camera* Cam(const char* name, Vec3 at) {
    GameObject* o = world_.CreateObject(name);
    o->SetPosition(at);
    return o->AddComponent<Camera>();
  }
  World world_;
};

TEST_F(CameraTest, FramingForScreenShapes) {
  struct Case {
    int w, h;
    float size, scale;
  } cases[] = {{1080, 1920, 14, 28}, {1080, 2340, 17.0625f, 34.125f}, {1080, 2400, 17.5f, 35}, {1536, 2048, 14, 28}};
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    CameraController* rig = Rig();
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_NEAR(rig->mainCam->orthographicSize, c.size, 1e-4f);
    for (Camera* fx : {rig->effectCamera1.Get(), rig->effectCamera4.Get()}) EXPECT_NEAR(fx->orthographicSize, c.size, 1e-4f);
    EXPECT_EQ(rig->mainCam->Owner().Position(), Vec3(0, 0, -10));
    for (GameObject* quad : {rig->meshWithTexture1.Get(), rig->meshWithTexture3.Get()}) {
      EXPECT_NEAR(quad->LocalScale().x, c.scale, 1e-4f);
      EXPECT_NEAR(quad->LocalScale().z, c.scale, 1e-4f);
      EXPECT_EQ(quad->Position(), Vec3(0, 0, 1));
    }
  }
  // 1080 x 1920 is exactly 16/9 in single precision: not taller.
  EXPECT_EQ(CameraController::FrameFactor(1080, 1920), 1.0f);
  // The visible width stays 15.75 on taller screens.
  Screen::SetSize(1080, 2400);
  // A factor of 1.25 cancels the narrower shape: 28 * 1.25 * 0.45 = 15.75, the same as 28 * 0.5625
  // at 16:9.
  EXPECT_NEAR(2 * 14 * CameraController::FrameFactor(1080, 2400) * 1080.0f / 2400.0f, 15.75f, 1e-4f);
}

TEST_F(CameraTest, ReframingUndoesAZoom) {
  CameraController* rig = Rig();
  rig->mainCam->orthographicSize = 4;
  rig->mainCam->Owner().SetPosition({2, 2, -10});
  // Framing sets absolute values, so it restores the view whatever the zoom left behind.
  rig->SetCamPos();
  EXPECT_EQ(rig->mainCam->orthographicSize, 14);
  EXPECT_EQ(rig->mainCam->Owner().Position(), Vec3(0, 0, -10));
}

TEST_F(CameraTest, ZoomToPositionPansAndZoomsInFiftySteps) {
  CameraController* rig = Rig();
  Camera* cam = rig->mainCam.Get();
  rig->ZoomToPosition({2, -3, 7}, 3, 1);
  // Sixty frames make about one second, by which time both the pan and the zoom have ended.
  for (int i = 0; i < 60; ++i) world_.Step(1.0f / 60.0f);
  EXPECT_NEAR(cam->orthographicSize, 14.0f / 3, 1e-3f);
  EXPECT_EQ(rig->effectCamera1->orthographicSize, 14) << "only the main camera zooms";
  Vec3 at = cam->Owner().Position();
  EXPECT_NEAR(at.x, 2, 1e-4f);
  EXPECT_NEAR(at.y, -3, 1e-4f);
  EXPECT_EQ(at.z, -10) << "the z of the target is not used";

  // The second argument divides the current size, not the framed one, so zooms build on each
  // other.
  rig->ZoomToPosition({-1, 1, 0}, 1, 1);
  for (int i = 0; i < 60; ++i) world_.Step(1.0f / 60.0f);
  EXPECT_NEAR(cam->orthographicSize, 14.0f / 3, 1e-3f) << "a factor of 1 only pans";
  EXPECT_NEAR(cam->Owner().Position().x, -1, 1e-4f);

  // Dividing 14 / 3 by a third returns to 14. The rounded factor and repeated steps explain the
  // wider tolerance.
  rig->ZoomToPosition({0, 0, 0}, 0.33333334f, 1);
  for (int i = 0; i < 60; ++i) world_.Step(1.0f / 60.0f);
  EXPECT_NEAR(cam->orthographicSize, 14, 1e-2f);
}

TEST_F(CameraTest, GameFramesItsOwnPair) {
  Screen::SetSize(1080, 2340);
  Game* game = world_.CreateObject("Game")->AddComponent<Game>();
  game->mainCamera = Cam("Main", {1, 1, 1});
  game->effectCamera = Cam("Effect", {0, 0, -10});
  game->meshWithTexture = world_.CreateObject("Backdrop");
  // The component was added to an active object before its cameras were assigned, so framing is
  // called by hand here. The result matches the controller's numbers for the same screen.
  game->SetCamPos();
  EXPECT_NEAR(game->mainCamera->orthographicSize, 17.0625f, 1e-4f);
  EXPECT_NEAR(game->effectCamera->orthographicSize, 17.0625f, 1e-4f);
  EXPECT_NEAR(game->meshWithTexture->LocalScale().y, 34.125f, 1e-4f);
  EXPECT_EQ(game->mainCamera->Owner().Position(), Vec3(0, 0, -10));
}

}  // namespace
}  // namespace sluice
