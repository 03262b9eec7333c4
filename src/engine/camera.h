#pragma once
// Camera: an orthographic view of the x-y plane from its object's position, looking along +z
// (the game's main camera sits at z = -10 in front of levels at z = 0), turned by the object's
// rotation about z. The renderer draws every enabled camera in depth order into its viewport.
//
// Screen: the size of the screen (or window, or offscreen target) in pixels, one per world (kept in its
// EngineContext). The renderer sets its world's from its target; headless it is 1080 x 1920 unless
// set. Screen positions are pixels with the origin at the top-left corner and y growing downward, as
// SDL reports the pointer.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace sluice {

class World;

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  // The current world's screen (outside any world, the outside context's).
  static int Width();
  static int Height();
  // Sizes below 1 are taken as 1.
  static void SetSize(int width, int height);

  // The same for one world, current or not.
  static int Width(const World& world);
  static int Height(const World& world);
  static void SetSize(World& world, int width, int height);
};

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };
SLUICE_ENUM(CameraClearFlags, {"SolidColor", CameraClearFlags::SolidColor}, {"DepthOnly", CameraClearFlags::DepthOnly},
            {"Nothing", CameraClearFlags::Nothing});

// A camera's part of the screen, in fractions of the screen measured from its bottom-left corner:
// x, y the corner, z the width and w the height.
struct ViewportRect {
  float x = 0, y = 0, z = 1, w = 1;
  static void Fields(FieldTable<ViewportRect>& t);
};

class Camera final : public Component {
  SLUICE_COMPONENT(Camera)
 public:
  ~Camera() override;
  // Half the visible height, world units.
  float orthographicSize = 5;
  // Cameras are drawn from the lowest depth up; equal depths keep scene order.
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Layers drawn (bit i: layer i).
  int cullingMask = -1;
  ViewportRect viewportRect;

  // Width over height of the viewport in pixels.
  float Aspect() const;
  // Half the visible width, world units.
  float HalfWidth() const { return orthographicSize * Aspect(); }
  // A screen point (pixels, y down; z = distance in front of the camera in world units) to the
  // world point under it (z = the camera's z + screen.z). Points outside the viewport extrapolate.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // A world point to the screen (pixels, y down; z = its distance in front of the camera).
  Vec3 WorldToScreenPoint(Vec3 world) const;

  // The enabled camera of the current world tagged "MainCamera", else its first enabled camera (in
  // the order they were enabled), else nullptr.
  static Camera* Main();

  void OnEnable() override;
  void OnDisable() override;

  static void Fields(FieldTable<Camera>& t);

 private:
  struct PixelRect {
    float x, y, w, h;  // top-left origin
  };
  PixelRect Pixels() const;
};

}  // namespace sluice
