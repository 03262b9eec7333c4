#pragma once
// The debug log: plain lines at information, warning and error level. Several behaviours of the game
// are observable only as log lines, so tests capture them with LogCapture and assert exact texts.

#include <string>
#include <string_view>
#include <vector>

namespace sluice {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// Lines below this level are not printed to the console (they still reach captures). Default: Info.
void SetConsoleLevel(LogLevel level);
// Turns console output off entirely (captures still see every line); used by `sim`, whose stdout is JSON.
// Returns whether it was on.
bool SetConsoleEnabled(bool enabled);

// Turns console output off while it lives and then restores what it found, so a quiet scratch build
// inside a run whose console is already off leaves it off.
class ConsoleMute {
 public:
  ConsoleMute() : was_(SetConsoleEnabled(false)) {}
  ~ConsoleMute() { SetConsoleEnabled(was_); }
  ConsoleMute(const ConsoleMute&) = delete;
  ConsoleMute& operator=(const ConsoleMute&) = delete;

 private:
  bool was_;
};
}  // namespace Log

// Records every line written while it lives. Captures nest: each live capture sees every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  // Texts of the lines at exactly this level, in order.
  std::vector<std::string> Texts(LogLevel level) const;
  // Number of lines whose text equals `text` exactly, at any level.
  int Count(std::string_view text) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear() { lines_.clear(); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace sluice
