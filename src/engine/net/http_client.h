#pragma once
// HTTP GET for the game's outside services (remote configuration, web images), over libcurl.
//
// Everything fetched is outside input, so every request has limits: only http:// and https:// links
// are fetched (Platform::IsWebLink), redirects are followed only to http(s) and at most
// kMaxRedirects times, the body may not exceed the request's maxBodyBytes (a larger body is refused
// as soon as it is known to be larger, from the Content-Length or while it arrives), and the connect
// and total timeouts end a request that hangs. A failure is a response with a status other than Ok
// and a one-line reason; nothing throws.
//
// Two ways to fetch:
//   HttpGet           blocks the calling thread (any thread) until the request ends;
//   HttpSystem::Fetch runs the request on a worker thread of its own and calls the completion on the
//                     main thread, at the start of a frame of the world it belongs to.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"

namespace sluice::net {

// Most redirects one request follows.
inline constexpr long kMaxRedirects = 3;
// Defaults of a request: bytes of body, milliseconds to connect, milliseconds for the whole request.
inline constexpr size_t kDefaultMaxBodyBytes = 256 * 1024;
inline constexpr long kDefaultConnectTimeoutMs = 5000;
inline constexpr long kDefaultTotalTimeoutMs = 15000;

struct HttpRequest {
  std::string url;
  size_t maxBodyBytes = kDefaultMaxBodyBytes;
  long connectTimeoutMs = kDefaultConnectTimeoutMs;
  long totalTimeoutMs = kDefaultTotalTimeoutMs;
};

enum class HttpStatus {
  Ok,         // a 2xx answer; `body` holds it
  Refused,    // the link is not an http(s) link; nothing was sent
  TooLarge,   // the body is larger than maxBodyBytes
  Timeout,    // the connect or the total timeout ran out
  HttpError,  // the server answered with a status of 300 or more (after redirects)
  Network,    // no connection, a bad redirect, a broken transfer, ...
  Cancelled,  // the request was cancelled before it ended
};

struct HttpResponse {
  HttpStatus status = HttpStatus::Network;
  long httpCode = 0;   // the last HTTP status code received, 0 when none was
  std::string body;    // Ok only
  std::string error;   // one line naming the link and the reason; empty when Ok

  bool Ok() const { return status == HttpStatus::Ok; }
};

// Fetches `request.url`. `cancel`, when given, is polled during the transfer; setting it ends the
// request with Cancelled. Thread-safe.
HttpResponse HttpGet(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr);

// The worker threads of one world's fetches and the completions waiting for the main thread.
// Destroying the world (and with it the system) cancels the requests still running and joins their
// threads; their completions are not called.
class HttpSystem : public EngineSystem {
 public:
  using Completion = std::function<void(const HttpResponse&)>;

  // The world's system, added on first use.
  static HttpSystem& Of(World& world);
  ~HttpSystem() override;

  // Starts `request` on a worker thread; `done` runs on the main thread at the start of the first
  // frame after the request ended. Main thread only.
  void Fetch(HttpRequest request, Completion done);
  // Blocks until every running request has ended (their completions still wait for the next frame).
  // Tests and shutdown use it; the game never waits.
  void WaitAll();
  // Requests started and not yet delivered.
  size_t Pending() const;

  void BeginFrame(World& world) override;

 private:
  struct Job;
  std::vector<std::shared_ptr<Job>> jobs_;
};

}  // namespace sluice::net
