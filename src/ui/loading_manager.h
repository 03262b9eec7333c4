#pragma once
// LoadingManager: the loading scene's component. Before its first frame it shows "LOADING 0%", and
// from the next frame loads the game scene asynchronously, replacing the loading scene; every frame
// until the load is done the label shows its progress as a whole percentage (halves to the even
// neighbour), and "LOADING 99%" from 0.9 on, so it never reads 100%.

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/sequence.h"

namespace sluice {

class SceneLoad;
class UiLabel;

class LoadingManager : public Component {
  SLUICE_COMPONENT(LoadingManager)
 public:
  // The scene the loading scene hands over to.
  static constexpr const char* kGameScene = "scenes/GamePlay";
  // Progress from which the label stays at 99%.
  static constexpr float kNearlyDone = 0.9f;

  Ref<UiLabel> text;

  // The label for a load progress of `progress` (0 to 1).
  static std::string LabelFor(float progress);

  void Start() override;
  Sequence IeLoadScene();

  // The running load, or none before it starts.
  const SceneLoad* Operation() const { return op_.get(); }

  static void Fields(FieldTable<LoadingManager>& t);

 private:
  void SetText(const std::string& s);
  std::shared_ptr<SceneLoad> op_;
};

}  // namespace sluice
