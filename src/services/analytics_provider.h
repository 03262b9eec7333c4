#pragma once
// AnalyticsProvider: the analytics service's event log as the game sees it. LocalAnalytics is the
// desktop one: every event becomes one JSON line in "analytics.jsonl" in the data folder (the folder
// of the current preference store); with a store kept in memory, nothing is written.
//
// Line format: {"event":"level_load_001","time":12.5} with `time` the game time in seconds.
// The service's standard app-open event is the service's own: LocalAnalytics counts it and writes no
// line, so the file holds the game's events only.
//
// Threads: main thread only.

#include <filesystem>
#include <string>

namespace sluice {

class AnalyticsProvider {
 public:
  virtual ~AnalyticsProvider() = default;
  // Logs an event without parameters at `gameTime` seconds.
  virtual void LogEvent(const std::string& eventName, double gameTime) = 0;
  // Logs the service's standard app-open event.
  virtual void LogAppOpen() = 0;
};

class LocalAnalytics : public AnalyticsProvider {
 public:
  // Name of the event log inside the data folder.
  static constexpr const char* kLogFileName = "analytics.jsonl";

  // Appends the line; a file that cannot be written is ignored (a failing service never stops play).
  void LogEvent(const std::string& eventName, double gameTime) override;
  void LogAppOpen() override { ++appOpens_; }
  int AppOpens() const { return appOpens_; }
  // The file events go to, or an empty path when they stay in memory.
  static std::filesystem::path LogFile();
  // One JSON line for an event (without the newline).
  static std::string FormatLine(const std::string& eventName, double time);

 private:
  int appOpens_ = 0;
};

}  // namespace sluice
