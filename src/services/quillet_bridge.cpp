#include "services/quillet_bridge.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "services/analytics_manager.h"

namespace sluice {

Ref<QuilletBridge> QuilletBridge::instance;

void QuilletBridge::Awake() {
  if (QuilletBridge* first = instance.Get(); first && first != this) {
    GetWorld().Destroy(&Owner());
    return;
  }
  instance = this;
  GetWorld().DontDestroyOnLoad(&Owner());
  if (!analytics) {
    analytics = Owner().GetComponent<AnalyticsManager>();
    if (!analytics) analytics = Owner().AddComponent<AnalyticsManager>();
  }
}

void QuilletBridge::Start() { Time::SetTargetFrameRate(60); }

void QuilletBridge::LogEvent(const std::string& eventName) {
  if (AnalyticsManager* a = analytics.Get()) a->LogGameEvent(eventName);
}

void QuilletBridge::Fields(FieldTable<QuilletBridge>& t) { t.Field("analytics", &QuilletBridge::analytics); }

SLUICE_REGISTER_COMPONENT(QuilletBridge);

}  // namespace sluice
