/*
 * Performs GET requests through libcurl, either on the calling thread or on one worker thread per
 * fetch. A fetch becomes a Job in the system's list; its worker stores the response and then
 * raises the finished flag, and BeginFrame joins the thread, removes the job and calls its
 * completion. Workers touch only their own Job, never the list, so the list needs no lock as long
 * as it is used from the main thread alone.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

#include "engine/platform.h"

namespace sluice::net {

namespace {

// State of one request, handed to the curl callbacks as their user pointer. It can live on the
// stack of HttpGet because curl_easy_perform blocks until the transfer ends.
struct Transfer {
  const HttpRequest* request = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  std::string body;
  bool tooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // With a limit of 100 and 90 bytes held, a chunk of 20 is refused whole; a body of exactly 100
  // passes.
  if (t->body.size() + n > t->request->maxBodyBytes) {
    t->tooLarge = true;
    return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A non-zero result makes curl stop with CURLE_ABORTED_BY_CALLBACK, which HttpGet reports as
  // Cancelled.
  return t->cancel && t->cancel->load() ? 1 : 0;
}

void GlobalInit() {
  // curl_global_init is not thread-safe itself; every request passes through here first.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse Fail(HttpStatus status, const std::string& url, const std::string& reason, long code = 0) {
  HttpResponse r;
  r.status = status;
  r.httpCode = code;
  r.error = url + ": " + reason;
  return r;
}

}  // namespace

HttpResponse HttpGet(const HttpRequest& request, const std::atomic<bool>* cancel) {
  if (!Platform::IsWebLink(request.url)) return Fail(HttpStatus::Refused, request.url, "not an http(s) link");
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) return Fail(HttpStatus::Network, request.url, "the HTTP client could not start");

  Transfer t;
  t.request = &request;
  t.cancel = cancel;
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
  // Stops early when the server announces the length; WriteBody catches bodies whose length is not
  // known beforehand.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  // Signals cannot reach the right thread in a multithreaded program; timeouts work without them.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // curl leaves progress calls off by default, and without them the cancel flag would not be
  // polled.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

  const CURLcode rc = curl_easy_perform(curl);
  long code = 0;
  // Must be read before the cleanup frees the handle. It stays 0 when no answer arrived.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  curl_easy_cleanup(curl);

  const std::string reason = errorText[0] ? errorText : curl_easy_strerror(rc);
  // Tested before the switch, because a stop by WriteBody arrives as CURLE_WRITE_ERROR and would
  // otherwise be reported as Network.
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
    return Fail(HttpStatus::TooLarge, request.url,
                "the body is larger than " + std::to_string(request.maxBodyBytes) + " bytes", code);
  switch (rc) {
    case CURLE_OK: break;
    case CURLE_OPERATION_TIMEDOUT: return Fail(HttpStatus::Timeout, request.url, reason, code);
    case CURLE_ABORTED_BY_CALLBACK: return Fail(HttpStatus::Cancelled, request.url, "cancelled", code);
    default: return Fail(HttpStatus::Network, request.url, reason, code);
  }
  // curl counts a 404 as a successful transfer, so the status code has to be checked separately.
  if (code >= 300) return Fail(HttpStatus::HttpError, request.url, "HTTP status " + std::to_string(code), code);
  HttpResponse r;
  r.status = HttpStatus::Ok;
  r.httpCode = code;
  r.body = std::move(t.body);
  return r;
}

struct HttpSystem::Job {
  HttpRequest request;
  Completion done;
  std::atomic<bool> cancel{false};
  std::atomic<bool> finished{false};
  HttpResponse response;  // written by the worker before `finished`
  std::thread worker;
};

HttpSystem& HttpSystem::Of(World& world) {
  if (HttpSystem* s = world.GetSystem<HttpSystem>()) return *s;
  return *world.AddSystem<HttpSystem>();
}

HttpSystem::~HttpSystem() {
  // Every job is flagged before any is joined, so the transfers wind down together rather than one
  // after another.
  for (auto& job : jobs_) job->cancel = true;
  WaitAll();
}

void HttpSystem::Fetch(HttpRequest request, Completion done) {
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  job->done = std::move(done);
  Job* raw = job.get();
  // The raw pointer stays valid because the job remains in the list until its thread has been
  // joined, and growing the list moves only the shared pointers.
  job->worker = std::thread([raw] {
    raw->response = HttpGet(raw->request, &raw->cancel);
    // Must come after the response is stored: a main thread that sees this flag set may then read
    // the response.
    raw->finished = true;
  });
  jobs_.push_back(std::move(job));
}

void HttpSystem::WaitAll() {
  for (auto& job : jobs_)
    if (job->worker.joinable()) job->worker.join();
}

size_t HttpSystem::Pending() const { return jobs_.size(); }

void HttpSystem::BeginFrame(World&) {
  std::vector<std::shared_ptr<Job>> ready;
  // The index stays put after an erase, since the next job slides into the freed slot. Completions
  // keep the order in which the fetches were started.
  for (size_t i = 0; i < jobs_.size();) {
    if (jobs_[i]->finished) {
      if (jobs_[i]->worker.joinable()) jobs_[i]->worker.join();
      ready.push_back(std::move(jobs_[i]));
      jobs_.erase(jobs_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // A completion may start another fetch, so the list is settled before any of them runs.
  for (auto& job : ready)
    if (job->done) job->done(job->response);
}

}  // namespace sluice::net
