#pragma once
// CameraController: frames the orthographic main camera, the four effect cameras and the four
// backdrop quads so that a portrait screen of any shape shows the whole play area, and pans with a
// zoom for the tutorial.
//
// Reference frame: orthographic size (half-height) 14 world units on a 9:16 screen, so 15.75 world
// units across. A taller screen (height / width > 16/9, compared in single precision) keeps that
// width and shows more height: sizes and backdrop scales grow by k = (h / w) / (16/9). A wider screen
// keeps the height and shows more width.
//
// Reached through Singleton<CameraController>::Instance. It has its own creation handler (framing),
// so it neither persists across scene loads nor runs OnAwake.

#include <initializer_list>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"
#include "infra/singleton.h"

namespace sluice {

class Camera;

class CameraController : public Knamespace::Singleton<CameraController> {
  SLUICE_COMPONENT(CameraController)
 public:
  static constexpr float kReferenceSize = 14.0f;    // orthographic size, world units
  static constexpr float kReferenceAspect = 1.7777778f;  // 16/9 in single precision
  static constexpr float kBackdropScale = 28.0f;    // local scale of each backdrop quad at k = 1
  static constexpr float kCameraZ = -10.0f;
  static constexpr float kBackdropZ = 1.0f;
  // Zoom steps per second of duration (one per physics step at 50 Hz).
  static constexpr int kZoomStepsPerSecond = 50;

  Ref<Camera> mainCam;
  Ref<Camera> effectCamera1, effectCamera2, effectCamera3, effectCamera4;
  Ref<GameObject> meshWithTexture1, meshWithTexture2, meshWithTexture3, meshWithTexture4;

  // Frames the cameras for the current screen.
  void Awake() override;
  // Sizes 14 (x k on a taller screen), backdrops scaled 28 (x k) at (0, 0, 1), main camera at
  // (0, 0, -10). A zoom or pan in progress is not cancelled.
  void SetCamPos();
  // Pans the main camera to (pos.x, pos.y, -10) over `duration` seconds with its position tween and
  // divides its size by `zoomMultipli` in round(duration x 50) physics steps (IeZoomToPos). Only the
  // main camera zooms.
  void ZoomToPosition(Vec3 pos, float zoomMultipli, float duration);
  Sequence IeZoomToPos(int times, float each);
  // Stops a zoom in progress and the main camera's pan where they are (the next SetCamPos frames
  // the cameras again).
  void StopZoom();

  // The factor k for a screen of width x height pixels: (h / w) / (16/9) when h / w > 16/9, else 1.
  static float FrameFactor(int width, int height);
  // The framing of SetCamPos for any set of cameras (the first is placed at (0, 0, -10)) and quads;
  // null entries are skipped. Reads the screen size from Screen.
  static void Frame(Camera* main, std::initializer_list<Camera*> others, std::initializer_list<GameObject*> quads);

  static void Fields(FieldTable<CameraController>& t);

 private:
  SequenceHandle zoomHandle_;
};

}  // namespace sluice
