#pragma once
// QuilletBridge: the gateway to the game's outside services (advertising, analytics). One per
// process: the first instance registers in `instance` and survives scene loads; a later one destroys
// its own object. This file holds registration, the frame-rate target and LogEvent; advertising and
// remote configuration come with the services' own work.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace sluice {

class AnalyticsManager;

class QuilletBridge : public Component {
  SLUICE_COMPONENT(QuilletBridge)
 public:
  static Ref<QuilletBridge> instance;

  // The analytics component (authored; a sibling). When unset, one is added on creation.
  Ref<AnalyticsManager> analytics;

  void Awake() override;
  // Sets the frame-rate target to 60.
  void Start() override;
  // analytics.LogGameEvent(eventName).
  void LogEvent(const std::string& eventName);

  static void Fields(FieldTable<QuilletBridge>& t);
};

}  // namespace sluice
