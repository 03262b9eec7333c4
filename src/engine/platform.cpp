/*
 * Hands web links to a handler or the browser, finds the user's data folder, and reads the
 * process's age and peak memory from /proc. The link handler and the quit request live in the
 * current EngineContext, so what one call stores a later call sees only while that context is
 * current. A link has to pass the web check before the handler or SDL gets it. Failures come back
 * as false, an empty path, -1 or 0.
 */
#include "engine/platform.h"

#include <SDL.h>

#include <time.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine_context.h"
#include "engine/log.h"

namespace sluice::Platform {

namespace {

struct UrlHandler {
  std::function<bool(const std::string&)> open;
};

struct QuitRequest {
  bool requested = false;
};

// The current world's handler (it often captures a test's locals, so it must not outlive the world).
std::function<bool(const std::string&)>& Handler() { return EngineContext::Current().Get<UrlHandler>().open; }

// Only `s` is lowered, so `prefix` must be given in lower case or it can never match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsWebLink(std::string_view url) {
  size_t rest = 0;
  if (StartsWithNoCase(url, "https://")) rest = 8;
  else if (StartsWithNoCase(url, "http://")) rest = 7;
  else return false;
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;  // no host
  for (char ch : url) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and count as control
    // characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool OpenURL(std::string_view url) {
  if (!IsWebLink(url)) {
    Log::Warning("OpenURL: refused a link that is not an http(s) web address: \"" + std::string(url.substr(0, 200)) +
                 "\"");
    return false;
  }
  // A string_view need not end in a null, which SDL's C string needs.
  const std::string link(url);
  if (auto& h = Handler()) return h(link);
  if (SDL_OpenURL(link.c_str()) != 0) {
    Log::Warning(std::string("OpenURL: ") + SDL_GetError());
    return false;
  }
  return true;
}

void SetUrlHandler(std::function<bool(const std::string&)> handler) { Handler() = std::move(handler); }

std::filesystem::path UserDataFolder(const std::string& organisation, const std::string& app) {
  char* path = SDL_GetPrefPath(organisation.c_str(), app.c_str());
  if (!path) {
    Log::Warning(std::string("UserDataFolder: the system gives no data folder: ") + SDL_GetError());
    return {};
  }
  // Copies the path, so SDL's buffer can be freed before returning.
  std::filesystem::path folder(path);
  SDL_free(path);
  return folder;
}

void RequestQuit() { EngineContext::Current().Get<QuitRequest>().requested = true; }

bool QuitRequested() {
  const QuitRequest* q = EngineContext::Current().Find<QuitRequest>();
  return q && q->requested;
}

double SecondsSinceProcessStart() {
#ifdef __linux__
  // /proc/self/stat: the command name (field 2) is in parentheses and may hold spaces; the start
  // time is field 22, in clock ticks since boot.
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last parenthesis, because the command name may itself contain one.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 1));
  constexpr int kFieldsToStartTime = 20;  // fields 3 to 22
  std::string field;
  for (int i = 0; i < kFieldsToStartTime && (fields >> field); ++i) {
  }
  if (!fields) return -1;
  const long ticks = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  // With 100 ticks per second, a start of 250000 is 2500 s after boot; at 2503.5 s the age is 3.5
  // s.
  const double started = std::stod(field) / static_cast<double>(ticks);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
#else
  return -1;
#endif
}

size_t PeakResidentBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) != 0) continue;
    std::istringstream value(line.substr(6));
    size_t kib = 0;
    // The value is in KiB: 2048 gives 2097152 bytes.
    if (value >> kib) return kib * 1024;
  }
  return 0;
}

}  // namespace sluice::Platform
