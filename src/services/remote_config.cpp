/*
 * Fetches the configuration document over HTTP, parses it and records how the attempt ended. Fetch
 * marks the attempt Pending and hands over the request; the completion stores the parsed values in
 * fetched_, sets the final status and then calls done. Values keeps returning active_ until
 * Activate copies fetched_ into it.
 */
#include "services/remote_config.h"

#include <memory>

#include "engine/log.h"
#include "engine/net/http_client.h"

namespace sluice {

void HttpRemoteConfig::CheckDependencies(std::function<void(DependencyStatus)> done) {
  // The HTTP client needs nothing beyond the engine.
  if (done) done(DependencyStatus::Available);
}

void HttpRemoteConfig::Fetch(World& world, std::function<void(FetchOutcome)> done) {
  last_.status = LastFetchStatus::Pending;
  net::HttpRequest request;
  request.url = url_;
  request.maxBodyBytes = kMaxRemoteConfigBytes;
  request.connectTimeoutMs = connectTimeoutMs;
  request.totalTimeoutMs = totalTimeoutMs;
  // The object must be owned by a shared_ptr: without one, or once it is released, lock gives null
  // and done is not called.
  std::weak_ptr<HttpRemoteConfig> self = weak_from_this();
  net::HttpSystem::Of(world).Fetch(request, [self, done](const net::HttpResponse& r) {
    std::shared_ptr<HttpRemoteConfig> config = self.lock();
    if (!config) return;
    FetchOutcome outcome = FetchOutcome::Failed;
    if (r.status == net::HttpStatus::Cancelled) {
      outcome = FetchOutcome::Cancelled;
    } else if (!r.Ok()) {
      Log::Warning("remote configuration: " + r.error);
    } else {
      std::vector<std::string> faults;
      auto values = net::ParseConfigValues(r.body, config->url_, faults);
      for (const std::string& f : faults) Log::Warning(f);
      if (values) {
        config->fetched_ = std::move(*values);
        outcome = FetchOutcome::Completed;
      }
    }
    // A cancelled fetch is recorded as Failure too; only done learns the difference. The status is
    // set first so that done can read it through LastFetch.
    config->last_.status = outcome == FetchOutcome::Completed ? LastFetchStatus::Success : LastFetchStatus::Failure;
    if (done) done(outcome);
  });
}

}  // namespace sluice
