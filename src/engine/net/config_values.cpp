/*
 * Turns JSON text into a flat map of text values and reads whole numbers back out of it. Loading
 * from disk checks the file first and then hands its text to the parser, which tests byte size,
 * nesting, syntax, top-level type and member count in that order, so the cheap checks come before
 * the parse. Faults are appended to the caller's list, which is not cleared.
 */
#include "engine/net/config_values.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/document.h"
#include "engine/json_value.h"

namespace sluice::net {

namespace {

// Nesting depth of JSON text, counted over brackets outside strings; stops counting past `limit`.
size_t NestingDepth(std::string_view text, size_t limit) {
  // Works on raw text without validating it: {"a":"[["} has depth 1, because brackets inside the
  // string are skipped.
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is consumed here, so an escaped quote does not end the
      // string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      if (++depth > deepest) deepest = depth;
      // With a limit of 8 the ninth open bracket returns 9 at once, which is enough for the caller
      // to refuse the text.
      if (deepest > limit) return deepest;
    } else if ((c == '}' || c == ']') && depth > 0) {
      // Reached only with depth above 0, so a stray closing bracket cannot wrap the unsigned
      // count.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::optional<ConfigValues> ParseConfigValues(std::string_view text, std::string_view file,
                                              std::vector<std::string>& faults) {
  if (text.size() > kMaxConfigBytes) {
    faults.push_back(FaultLine(file, "", "larger than " + std::to_string(kMaxConfigBytes) + " bytes"));
    return std::nullopt;
  }
  if (NestingDepth(text, kMaxConfigDepth) > kMaxConfigDepth) {
    faults.push_back(FaultLine(file, "", "nested deeper than " + std::to_string(kMaxConfigDepth) + " levels"));
    return std::nullopt;
  }
  // The last argument turns exceptions off; a syntax error then yields a discarded value, tested
  // next.
  const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    faults.push_back(FaultLine(file, "", "not valid JSON"));
    return std::nullopt;
  }
  if (!j.is_object()) {
    faults.push_back(FaultLine(file, "", "not a JSON object"));
    return std::nullopt;
  }
  if (j.size() > kMaxConfigKeys) {
    faults.push_back(FaultLine(file, "", "more than " + std::to_string(kMaxConfigKeys) + " members"));
    return std::nullopt;
  }
  ConfigValues values;
  for (const auto& [key, value] : j.items()) {
    // The key is escaped for the fault line: a member named a/b is reported as /a~1b.
    const std::string pointer = "/" + JsonPointerToken(key);
    if (value.is_string()) values[key] = value.get<std::string>();
    else if (value.is_boolean()) values[key] = value.get<bool>() ? "true" : "false";
    else if (value.is_number()) values[key] = value.dump();
    else faults.push_back(FaultLine(file, pointer, "not a string, number or boolean"));
  }
  return values;
}

std::optional<ConfigValues> LoadConfigValues(const std::filesystem::path& path, std::vector<std::string>& faults) {
  const std::string file = path.string();
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  // A FIFO would block the read, and a folder cannot be read at all.
  if (!S_ISREG(st.st_mode)) {
    faults.push_back(FaultLine(file, "", "not a regular file"));
    return std::nullopt;
  }
  // Avoids loading a huge file. The parser measures the text again, which covers a file that grew
  // after this check.
  if (static_cast<size_t>(st.st_size) > kMaxConfigBytes) {
    faults.push_back(FaultLine(file, "", "larger than " + std::to_string(kMaxConfigBytes) + " bytes"));
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    faults.push_back(FaultLine(file, "", "cannot be read"));
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseConfigValues(text.str(), file, faults);
}

std::optional<int> ConfigInt(const ConfigValues& values, const std::string& key) {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  const std::string& s = it->second;
  long long whole = 0;
  const char* end = s.data() + s.size();
  // The whole text must be consumed: "42" gives 42, while "45.0" stops at the point and falls
  // through to the second attempt.
  if (auto [p, ec] = std::from_chars(s.data(), end, whole); ec == std::errc() && p == end) {
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(whole);
  }
  double number = 0;
  // Accepts "45.0" as 45 and rejects "45.5" by the trunc test. The range is checked before the
  // cast because converting an out-of-range double to int is undefined.
  if (auto [p, ec] = std::from_chars(s.data(), end, number); ec == std::errc() && p == end &&
      std::isfinite(number) && number == std::trunc(number) &&
      number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
    return static_cast<int>(number);
  return std::nullopt;
}

}  // namespace sluice::net
