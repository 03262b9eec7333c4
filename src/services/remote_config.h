#pragma once
// RemoteConfig: the remote-configuration side of the analytics service as the game sees it.
// HttpRemoteConfig is the desktop one. Values are texts by key; a fetch brings new values that apply
// only once activated.
//
// Threads: every member is called on the main thread. CheckDependencies' completion may be called on
// any thread; Fetch's completion is called on the main thread.

#include <functional>
#include <string>

#include "engine/net/config_values.h"

namespace sluice {

class World;

enum class DependencyStatus { Unavailable, Available };

// How the last fetch request ended, as its completion sees it.
enum class FetchOutcome { Completed, Failed, Cancelled };

// The service's record of the last fetch.
enum class LastFetchStatus { NoFetchYet, Pending, Success, Failure, Throttled };

struct LastFetchInfo {
  LastFetchStatus status = LastFetchStatus::NoFetchYet;
  double throttledUntil = 0;  // Throttled: game time in seconds when fetching is allowed again
};

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;

  // Checks that the service can work here; `done` receives the status.
  virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Whether there is anything to fetch from (no source configured: the game keeps its defaults).
  virtual bool IsConfigured() const = 0;
  // Fetches fresh values (no cache); `done` runs on the main thread in a frame of `world`.
  virtual void Fetch(World& world, std::function<void(FetchOutcome)> done) = 0;
  virtual LastFetchInfo LastFetch() const = 0;
  // Makes the values of the last successful fetch the active ones.
  virtual void Activate() = 0;
  // The active values.
  virtual const net::ConfigValues& Values() const = 0;
};

// Remote configuration as a flat JSON document (engine/net/config_values.h) fetched over HTTP from
// one link. With an empty link it is not configured. The answer is outside input: at most
// kMaxRemoteConfigBytes, read with the limits of the flat documents; a failed request or an answer
// that is not such a document is a failed fetch (a warning in the debug log) and changes no value.
class HttpRemoteConfig : public RemoteConfig, public std::enable_shared_from_this<HttpRemoteConfig> {
 public:
  static constexpr size_t kMaxRemoteConfigBytes = net::kMaxConfigBytes;
  static constexpr long kConnectTimeoutMs = 5000;
  static constexpr long kTotalTimeoutMs = 10000;

  explicit HttpRemoteConfig(std::string url) : url_(std::move(url)) {}

  void CheckDependencies(std::function<void(DependencyStatus)> done) override;
  bool IsConfigured() const override { return !url_.empty(); }
  void Fetch(World& world, std::function<void(FetchOutcome)> done) override;
  LastFetchInfo LastFetch() const override { return last_; }
  void Activate() override { active_ = fetched_; }
  const net::ConfigValues& Values() const override { return active_; }

  // Timeouts of the request, milliseconds (tests shorten them).
  long connectTimeoutMs = kConnectTimeoutMs;
  long totalTimeoutMs = kTotalTimeoutMs;

 private:
  std::string url_;
  LastFetchInfo last_;
  net::ConfigValues fetched_, active_;
};

}  // namespace sluice
