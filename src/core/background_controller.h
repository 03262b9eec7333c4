#pragma once
// BackgroundController: switches the scene's backdrop to a style. One backdrop object per style id;
// the rotation among styles is the game controller's.

#include <vector>

#include "core/background_style_texture.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "infra/singleton.h"

namespace sluice {

class BackgroundController : public MonoSingleton<BackgroundController> {
  SLUICE_COMPONENT(BackgroundController)
 public:
  // Backdrop object of each style id, by index.
  std::vector<Ref<GameObject>> bgs;

  // Activates bgs[style.id] and deactivates every other backdrop; an id with no backdrop leaves all
  // of them off.
  void SetBackground(const BackgroundStyleTexture& style);

  static void Fields(FieldTable<BackgroundController>& t) { t.Field("bgs", &BackgroundController::bgs); }
};

}  // namespace sluice
