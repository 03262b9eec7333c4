#pragma once
// ServicesConfig: the configuration values of the outside services, read from
// assets/config/services.json (a flat JSON object; see engine/net/config_values.h). Every member is
// optional: a missing file or member means the default, silently. A member of the wrong kind or out of
// range is reported in the debug log as `FILE: /member: reason` and keeps its default.
//
//   "appId", "bannerID", "interstitialID", "rewardedID"   ad unit identifiers (texts; banner: none)
//   "remoteConfigUrl"      http(s) link of the remote configuration document; empty (or not an
//                          http(s) link, which is a fault): no fetch
//   "adFill"               how the local ad network answers loads: "fill", "nofill" or "fail"
//   "adLoadDelaySeconds"   seconds the local ad network takes to load an ad, 0 to kMaxAdLoadDelay
//   "adCountdownSeconds"   seconds an ad of the local network runs before it is watched to the end,
//                          1 to kMaxAdCountdown

#include <filesystem>
#include <string>
#include <vector>

namespace sluice {

// How the local ad network answers: every load fills; no load ever fills; loads fill but every show
// fails (the ad closes at once, without a reward).
enum class AdFill { Fill, NoFill, Fail };

struct ServicesConfig {
  static constexpr float kMaxAdLoadDelay = 60;
  static constexpr float kMaxAdCountdown = 60;

  std::string appId;
  std::string bannerID;
  std::string interstitialID = "local-interstitial";
  std::string rewardedID = "local-rewarded";
  std::string remoteConfigUrl;
  AdFill adFill = AdFill::Fill;
  float adLoadDelaySeconds = 1.5f;
  float adCountdownSeconds = 5;

  // Reads `file`; faults go to `faults` (one line each).
  static ServicesConfig Load(const std::filesystem::path& file, std::vector<std::string>& faults);
  // Reads config/services.json of the current asset library, logging faults as errors.
  static ServicesConfig LoadDefault();
  // The file LoadDefault reads.
  static std::filesystem::path DefaultFile();
};

}  // namespace sluice
