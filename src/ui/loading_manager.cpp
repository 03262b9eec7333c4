/*
 * Loads the game scene in a sequence while a label shows the percentage. Start launches
 * IeLoadScene, which polls op_ once a frame; op_ is kept after the load ends, so Operation can
 * still return it.
 */
#include "ui/loading_manager.h"

#include <cmath>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/ui/ui_label.h"
#include "engine/world.h"

namespace sluice {

std::string LoadingManager::LabelFor(float progress) {
  // Tested before rounding, so the label jumps: 0.899 rounds to 90%, while 0.9 already reads 99%.
  if (progress >= kNearlyDone) return "LOADING 99%";
  // nearbyint rounds in the default mode, to nearest with halves to even (12.5 -> 12, 13.5 -> 14).
  const long percent = std::lrint(std::nearbyint(static_cast<double>(progress) * 100.0));
  return "LOADING " + std::to_string(percent) + "%";
}

void LoadingManager::SetText(const std::string& s) {
  if (UiLabel* l = text.Get()) l->SetText(s);
}

void LoadingManager::Start() { StartSequence(IeLoadScene()); }

Sequence LoadingManager::IeLoadScene() {
  SetText(LabelFor(0));
  co_await Wait::RealSeconds(0);
  op_ = AssetLibrary::Current().LoadSceneAsync(kGameScene, &GetWorld());
  while (!op_->IsDone()) {
    SetText(LabelFor(op_->Progress()));
    co_await Wait::NextFrame();
  }
  // IsDone only ends the loop; success is a separate question, and a failed load is logged without
  // a retry.
  if (!op_->Succeeded()) Log::Error(std::string("LoadingManager: the scene \"") + kGameScene + "\" did not load");
}

void LoadingManager::Fields(FieldTable<LoadingManager>& t) { t.Field("text", &LoadingManager::text); }

SLUICE_REGISTER_COMPONENT(LoadingManager);

}  // namespace sluice
