/*
 * Passes each written line to every live capture and then, when the console is on and the level is
 * high enough, to a coloured stderr logger. All of it works on one shared state behind one mutex,
 * which captures also lock to register and unregister themselves.
 */
#include "engine/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace sluice {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<LogCapture*> captures;
  std::shared_ptr<spdlog::logger> console;
  LogLevel consoleLevel = LogLevel::Info;
  bool consoleEnabled = true;
};

LogState& State() {
  // Built on first use, so a line logged during static initialisation in another source file still
  // finds a ready state.
  static LogState state;
  return state;
}

// The caller must hold the mutex, since the first call creates the logger. Its own level is trace
// so that consoleLevel alone decides what is printed.
spdlog::logger& Console(LogState& s) {
  if (!s.console) {
    s.console = spdlog::stderr_color_mt("sluice");
    s.console->set_pattern("[%l] %v");
    s.console->set_level(spdlog::level::trace);
  }
  return *s.console;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(text)});
  // Relies on the declared order Info < Warning < Error. Captures were served above, so a muted
  // line still reaches them.
  if (!s.consoleEnabled || level < s.consoleLevel) return;
  auto lvl = level == LogLevel::Info ? spdlog::level::info
             : level == LogLevel::Warning ? spdlog::level::warn : spdlog::level::err;
  // The text goes in as an argument, not as the format, so braces in it print literally.
  Console(s).log(lvl, "{}", text);
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void SetConsoleLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().consoleLevel = level;
}

bool SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  const bool was = State().consoleEnabled;
  State().consoleEnabled = enabled;
  return was;
}

}  // namespace Log

LogCapture::LogCapture() {
  std::lock_guard lock(State().mutex);
  State().captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(State().mutex);
  auto& v = State().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace sluice
