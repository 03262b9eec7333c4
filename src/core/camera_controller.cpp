/*
 * Turns the screen's shape into one factor and applies it to camera sizes and backdrop scales; the
 * tutorial zoom then works on top of that framing. Framing writes absolute values, so repeating it
 * undoes an earlier zoom, while each zoom step subtracts from whatever size the camera has at that
 * moment. A zoom runs as a sequence whose handle is kept, so that it can be stopped midway.
 */
#include "core/camera_controller.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ui/tweens.h"

namespace sluice {

float CameraController::FrameFactor(int width, int height) {
  // The casts keep the fraction: 1080 x 2400 gives 2.222, so k is 1.25 and the size 17.5, where
  // integer division would give 2.
  const float r = static_cast<float>(height) / static_cast<float>(width);
  return r > kReferenceAspect ? r / kReferenceAspect : 1.0f;
}

void CameraController::Frame(Camera* main, std::initializer_list<Camera*> others,
                             std::initializer_list<GameObject*> quads) {
  const float k = FrameFactor(Screen::Width(), Screen::Height());
  if (main) {
    main->orthographicSize = kReferenceSize * k;
    main->Owner().SetPosition({0, 0, kCameraZ});
  }
  for (Camera* c : others)
    if (c) c->orthographicSize = kReferenceSize * k;
  for (GameObject* q : quads) {
    if (!q) continue;
    const float s = kBackdropScale * k;
    q->SetLocalScale({s, s, s});
    q->SetPosition({0, 0, kBackdropZ});
  }
}

void CameraController::Awake() { SetCamPos(); }

void CameraController::SetCamPos() {
  Frame(mainCam.Get(), {effectCamera1.Get(), effectCamera2.Get(), effectCamera3.Get(), effectCamera4.Get()},
        {meshWithTexture1.Get(), meshWithTexture2.Get(), meshWithTexture3.Get(), meshWithTexture4.Get()});
}

void CameraController::ZoomToPosition(Vec3 pos, float zoomMultipli, float duration) {
  Camera* cam = mainCam.Get();
  if (!cam) return;
  // The pan is optional: without a TweenPosition on the camera's object only the size changes. It
  // starts from the current position, so the view does not jump.
  if (TweenPosition* pan = cam->Owner().GetComponent<TweenPosition>()) {
    pan->from = cam->Owner().Position();
    pan->to = {pos.x, pos.y, kCameraZ};
    pan->duration = duration;
    pan->ResetToBeginning();
    pan->PlayForward();
  }
  const float s = cam->orthographicSize;
  // Rounds to a whole number of steps; 0.25 s gives 12.5, which becomes 12 in the default
  // halves-to-even mode.
  const int times = static_cast<int>(std::nearbyint(duration * static_cast<float>(kZoomStepsPerSecond)));
  const float each = (s - s / zoomMultipli) / static_cast<float>(kZoomStepsPerSecond) * duration;
  zoomHandle_ = StartSequence(IeZoomToPos(times, each));
}

void CameraController::StopZoom() {
  if (zoomHandle_) StopSequence(zoomHandle_);
  // With the handle emptied, a repeated call skips StopSequence.
  zoomHandle_ = {};
  if (Camera* cam = mainCam.Get())
    if (TweenPosition* pan = cam->Owner().GetComponent<TweenPosition>()) pan->Stop();
}

Sequence CameraController::IeZoomToPos(int times, float each) {
  for (int i = 0; i < times; ++i) {
    // The camera is looked up again on every step because it may disappear between physics steps;
    // the count runs on regardless.
    if (Camera* cam = mainCam.Get()) cam->orthographicSize -= each;
    co_await Wait::FixedStep();
  }
}

void CameraController::Fields(FieldTable<CameraController>& t) {
  Knamespace::Singleton<CameraController>::Fields(t);
  t.Field("mainCam", &CameraController::mainCam).Field("effectCamera1", &CameraController::effectCamera1)
      .Field("effectCamera2", &CameraController::effectCamera2).Field("effectCamera3", &CameraController::effectCamera3)
      .Field("effectCamera4", &CameraController::effectCamera4)
      .Field("meshWithTexture1", &CameraController::meshWithTexture1)
      .Field("meshWithTexture2", &CameraController::meshWithTexture2)
      .Field("meshWithTexture3", &CameraController::meshWithTexture3)
      .Field("meshWithTexture4", &CameraController::meshWithTexture4);
}

SLUICE_REGISTER_COMPONENT(CameraController);

}  // namespace sluice
