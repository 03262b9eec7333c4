/*
 * Builds the service settings by starting from the struct's defaults and overwriting the members
 * for which the file holds an acceptable value. The identifiers are taken as they stand, while the
 * link, the fill mode and the durations are checked. Load hands its faults to the caller, and
 * LoadDefault is the variant that chooses the file and logs them.
 */
#include "services/services_config.h"

#include <charconv>
#include <cmath>

#include "engine/assets.h"
#include "engine/document.h"
#include "engine/json_value.h"
#include "engine/log.h"
#include "engine/net/config_values.h"
#include "engine/platform.h"

namespace sluice {

namespace {

// Changes out only when the whole text is a finite number from min to max, both included. A
// missing key is passed over silently; other text adds a fault, and out keeps its default.
void ReadSeconds(const net::ConfigValues& values, const std::string& key, float min, float max, float& out,
                 const std::string& file, std::vector<std::string>& faults) {
  auto it = values.find(key);
  if (it == values.end()) return;
  double v = 0;
  const std::string& s = it->second;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Comparing p with the end refuses trailing characters: "5s" parses as 5 but stops before the s.
  // The finite test is needed because from_chars accepts "nan", and NaN would pass both range
  // comparisons.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < min || v > max) {
    char range[64];
    std::snprintf(range, sizeof range, "not a number of seconds from %g to %g", min, max);
    faults.push_back(FaultLine(file, "/" + JsonPointerToken(key), "\"" + s + "\" is " + range));
    return;
  }
  out = static_cast<float>(v);
}

}  // namespace

ServicesConfig ServicesConfig::Load(const std::filesystem::path& file, std::vector<std::string>& faults) {
  ServicesConfig c;
  auto values = net::LoadConfigValues(file, faults);
  if (!values) return c;
  const std::string name = file.string();
  // A text that is present but empty also replaces the default.
  auto text = [&](const char* key, std::string& out) {
    if (auto it = values->find(key); it != values->end()) out = it->second;
  };
  text("appId", c.appId);
  text("bannerID", c.bannerID);
  text("interstitialID", c.interstitialID);
  text("rewardedID", c.rewardedID);
  text("remoteConfigUrl", c.remoteConfigUrl);
  // An empty link is tested first because it means no fetch and is no fault. A refused link is
  // cleared, which leaves the same state as no link at all.
  if (!c.remoteConfigUrl.empty() && !Platform::IsWebLink(c.remoteConfigUrl)) {
    faults.push_back(FaultLine(name, "/remoteConfigUrl", "\"" + c.remoteConfigUrl + "\" is not an http(s) link"));
    c.remoteConfigUrl.clear();
  }
  if (auto it = values->find("adFill"); it != values->end()) {
    if (it->second == "fill") c.adFill = AdFill::Fill;
    else if (it->second == "nofill") c.adFill = AdFill::NoFill;
    else if (it->second == "fail") c.adFill = AdFill::Fail;
    else faults.push_back(FaultLine(name, "/adFill", "\"" + it->second + "\" is not one of fill, nofill, fail"));
  }
  ReadSeconds(*values, "adLoadDelaySeconds", 0, kMaxAdLoadDelay, c.adLoadDelaySeconds, name, faults);
  // The countdown starts at 1, unlike the delay: 0.5 here is reported and the default of 5 stays.
  ReadSeconds(*values, "adCountdownSeconds", 1, kMaxAdCountdown, c.adCountdownSeconds, name, faults);
  return c;
}

std::filesystem::path ServicesConfig::DefaultFile() {
  return AssetLibrary::Current().Root() / "config" / "services.json";
}

ServicesConfig ServicesConfig::LoadDefault() {
  std::vector<std::string> faults;
  ServicesConfig c = Load(DefaultFile(), faults);
  for (const std::string& f : faults) Log::Error(f);
  return c;
}

}  // namespace sluice
