#pragma once
// AnalyticsManager: the analytics side of the services gateway. The desktop provider appends every
// event as one JSON line to "analytics.jsonl" in the data folder (the folder of the current
// preference store); with a store kept in memory, events are only remembered for this run.
//
// Line format: {"event":"level_load_001","time":12.5} with `time` the game time in seconds.
// Remote configuration comes with the services' own work.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/reflect.h"

namespace sluice {

class AnalyticsManager : public Component {
  SLUICE_COMPONENT(AnalyticsManager)
 public:
  // Name of the event log inside the data folder.
  static constexpr const char* kLogFileName = "analytics.jsonl";

  // Logs an event without parameters.
  void LogGameEvent(const std::string& eventName);
  // Every event logged through this component, oldest first.
  const std::vector<std::string>& Events() const { return events_; }
  // The file events go to, or an empty path when they stay in memory.
  static std::filesystem::path LogFile();
  // One JSON line for an event (without the newline).
  static std::string FormatLine(const std::string& eventName, double time);

 private:
  std::vector<std::string> events_;
};

}  // namespace sluice
