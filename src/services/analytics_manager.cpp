#include "services/analytics_manager.h"

#include <cstdio>
#include <fstream>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/world.h"

namespace sluice {

namespace {
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}
}  // namespace

std::filesystem::path AnalyticsManager::LogFile() {
  PrefStore* store = PrefStore::Current();
  if (!store || store->IsInMemory()) return {};
  return store->File().parent_path() / kLogFileName;
}

std::string AnalyticsManager::FormatLine(const std::string& eventName, double time) {
  char number[32];
  std::snprintf(number, sizeof number, "%.3f", time);
  return "{\"event\":" + JsonString(eventName) + ",\"time\":" + number + "}";
}

void AnalyticsManager::LogGameEvent(const std::string& eventName) {
  events_.push_back(eventName);
  std::filesystem::path file = LogFile();
  if (file.empty()) return;
  std::ofstream out(file, std::ios::app);
  if (out) out << FormatLine(eventName, GetWorld().GetTime().time) << '\n';
  // A failing outside service is ignored; the event is still remembered in memory.
}

SLUICE_REGISTER_COMPONENT(AnalyticsManager);

}  // namespace sluice
