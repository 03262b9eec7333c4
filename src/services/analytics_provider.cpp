/*
 * Appends game events as JSON lines to a file beside the preference store, reopening it for each
 * event, so a change of store takes effect at the next one.
 */
#include "services/analytics_provider.h"

#include <cstdio>
#include <fstream>

#include "engine/json_value.h"
#include "engine/store.h"

namespace sluice {

std::filesystem::path LocalAnalytics::LogFile() {
  PrefStore* store = PrefStore::Current();
  if (!store || store->IsInMemory()) return {};
  return store->File().parent_path() / kLogFileName;
}

std::string LocalAnalytics::FormatLine(const std::string& eventName, double time) {
  char number[32];
  // Fixed at three decimals: a time of 12.5 is written as 12.500.
  std::snprintf(number, sizeof number, "%.3f", time);
  return "{\"event\":" + JsonValue(eventName).Dump() + ",\"time\":" + number + "}";
}

void LocalAnalytics::LogEvent(const std::string& eventName, double gameTime) {
  std::filesystem::path file = LogFile();
  if (file.empty()) return;
  std::ofstream out(file, std::ios::app);
  if (out) out << FormatLine(eventName, gameTime) << '\n';
}

}  // namespace sluice
