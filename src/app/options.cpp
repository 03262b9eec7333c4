/*
 * Checks and converts the text values of the command line. The validators hand their test to Check
 * as a lambda that answers an empty string to accept or a message to refuse, and the whole-number
 * tests rest on AllDigits and Whole. SizeText and PrefText call the same parser that later
 * delivers the value, so check and conversion cannot disagree, while ParseSeed relies on
 * SeedNumber having passed the text first. ApplyPrefs and SeedRandom then carry accepted values
 * into the current store and the shared random generator.
 */
#include "app/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/random.h"
#include "engine/store.h"
#include "progress/data_player.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Fails when nothing follows `from`, so "" and, with the sign skipped, a lone "-" are not numbers.
bool AllDigits(const std::string& s, size_t from = 0) {
  if (s.size() <= from) return false;
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The value of a decimal whole number, or nothing for any other text or one beyond long long.
std::optional<long long> Whole(const std::string& s) {
  // The rfind at position 0 just asks whether the text starts with '-'. Testing the digits first
  // keeps out "+5", " 5" and "5x", which strtoll would take in whole or in part.
  if (!AllDigits(s, s.rfind('-', 0) == 0 ? 1 : 0)) return std::nullopt;
  // strtoll leaves errno alone on success, so an old ERANGE would refuse a good number.
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return v;
}

// Reads one side of a size: 1 to kMaxScreenSide, digits only.
bool Side(const std::string& s, int& out) {
  // Five digits at most keep atoi inside an int; "00640" passes as 640, "000640" does not.
  if (!AllDigits(s) || s.size() > 5) return false;
  out = std::atoi(s.c_str());
  return out >= 1 && out <= kMaxScreenSide;
}

// CLI11 lets a validator rewrite the value; handing it on as const keeps the text as typed.
CLI::Validator Check(std::string description, std::function<std::string(const std::string&)> check) {
  return CLI::Validator([check](std::string& value) { return check(value); }, std::move(description));
}

}  // namespace

CLI::Validator WholeNumber(long long min, long long max) {
  std::string range = std::to_string(min) + " to " + std::to_string(max);
  return Check(std::to_string(min) + ".." + std::to_string(max), [=](const std::string& value) {
    std::optional<long long> v = Whole(value);
    if (v && *v >= min && *v <= max) return std::string();
    return Quoted(value) + " is not a whole number from " + range;
  });
}

CLI::Validator RunSeconds() {
  return Check("0.." + std::to_string(kMaxRunSeconds), [](const std::string& value) {
    // Decimal only: strtod would also take "0x10", "inf" and leading blanks.
    const bool decimal = !value.empty() && value.find_first_not_of("0123456789.eE+-") == std::string::npos;
    // Stays null for text that is not decimal, which the test below checks before it reads *end.
    // For "1.5e" strtod stops at the 'e', so the text is refused; "1e400" is refused through
    // errno.
    char* end = nullptr;
    errno = 0;
    double v = decimal ? std::strtod(value.c_str(), &end) : -1;
    if (end && *end == '\0' && errno == 0 && std::isfinite(v) && v >= 0 && v <= kMaxRunSeconds) return std::string();
    return Quoted(value) + " is not a number of seconds from 0 to " + std::to_string(kMaxRunSeconds);
  });
}

CLI::Validator SeedNumber() {
  const std::string range = "0 to " + std::to_string(std::numeric_limits<uint64_t>::max());
  return Check("0..2^64-1", [range](const std::string& value) {
    // Whole would stop at 2^63 - 1, so the range is tested with strtoull. The digit test must come
    // first: strtoull accepts "-1" and wraps it to 2^64 - 1.
    if (AllDigits(value)) {
      errno = 0;
      std::strtoull(value.c_str(), nullptr, 10);
      if (errno == 0) return std::string();
    }
    return Quoted(value) + " is not a seed; a seed is a whole number from " + range;
  });
}

uint64_t ParseSeed(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

CLI::Validator LevelNumber() {
  const std::string range = "1 to " + std::to_string(DataPlayer::kLastLevel);
  return Check("1.." + std::to_string(DataPlayer::kLastLevel), [range](const std::string& value) {
    std::optional<long long> v = Whole(value);
    if (v && *v >= 1 && *v <= DataPlayer::kLastLevel) return std::string();
    return Quoted(value) + " is not a level number; levels are numbered " + range;
  });
}

bool ParseScreenSize(const std::string& text, int& width, int& height) {
  // Splits at the first 'x', so in "640x480x2" the height text is "480x2" and fails.
  size_t x = text.find('x');
  width = height = 0;
  if (x == std::string::npos || !Side(text.substr(0, x), width) || !Side(text.substr(x + 1), height)) {
    // Side may have stored a number before refusing it: "640x9000" leaves 640 and 9000 here.
    width = height = 0;
    return false;
  }
  return true;
}

CLI::Validator SizeText() {
  return Check("WIDTHxHEIGHT", [](const std::string& value) {
    int w, h;
    if (ParseScreenSize(value, w, h)) return std::string();
    return Quoted(value) + " is not a size WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(kMaxScreenSide);
  });
}

CLI::Validator ExistingFolder() {
  return Check("FOLDER", [](const std::string& value) {
    // With an error_code the calls report a failure instead of throwing, so a path that cannot be
    // examined ends in a refusal message.
    std::error_code ec;
    if (fs::is_directory(value, ec)) return std::string();
    if (fs::exists(value, ec)) return Quoted(value) + " is a file, not a folder";
    return Quoted(value) + ": no such folder";
  });
}

CLI::Validator NotAFolder() {
  return Check("DOCUMENT", [](const std::string& value) {
    std::error_code ec;
    if (!fs::is_directory(value, ec)) return std::string();
    return Quoted(value) + " is a folder, not a document";
  });
}

CLI::Validator OutputFile() {
  return Check("FILE", [](const std::string& value) {
    std::error_code ec;
    if (value.empty()) return std::string("an empty name is not a file");
    if (fs::is_directory(value, ec)) return Quoted(value) + " is a folder, not a file";
    // A bare name such as "out.png" has an empty parent and means the current folder.
    fs::path folder = fs::path(value).parent_path();
    if (folder.empty() || fs::is_directory(folder, ec)) return std::string();
    return Quoted(value) + " cannot be written: its folder " + Quoted(folder.string()) + " does not exist";
  });
}

// `out` is usable only after true: a refusal may leave it untouched or holding just the key.
bool ParsePref(const std::string& text, PrefPreset& out, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = Quoted(text) + " " + reason;
    return false;
  };
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return fail("is not KEY=VALUE");
  const std::string key = text.substr(0, eq), value = text.substr(eq + 1);
  if (key.empty() || key.size() > kMaxPrefKeyBytes)
    return fail("has no key of 1 to " + std::to_string(kMaxPrefKeyBytes) + " characters");
  for (char c : key)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
      return fail("has a key that is not letters, digits and '_'");
  out = PrefPreset{};
  out.key = key;
  if (std::optional<long long> v = Whole(value)) {
    // "3000000000" is whole but beyond an int; it is refused here instead of turning into a float.
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
      return fail("has a whole number beyond an int");
    out.intValue = static_cast<int>(*v);
    return true;
  }
  // Decimal only: strtof would also take "0x10", "inf", "nan" and leading blanks.
  const bool decimal = !value.empty() && value.find_first_not_of("0123456789.eE+-") == std::string::npos &&
                       value.find_first_of("0123456789") != std::string::npos;
  char* end = nullptr;
  // Cleared so that ERANGE can only come from this strtof: "1e39" overflows a float and is
  // refused, "1e3" is stored as the float 1000.
  errno = 0;
  const float f = decimal ? std::strtof(value.c_str(), &end) : 0;
  if (!decimal || !end || *end != '\0' || errno != 0 || !std::isfinite(f))
    return fail("has a value that is neither a whole number nor a finite decimal number");
  out.isFloat = true;
  out.floatValue = f;
  return true;
}

CLI::Validator PrefText() {
  return Check("KEY=VALUE", [](const std::string& value) {
    PrefPreset p;
    std::string why;
    return ParsePref(value, p, &why) ? std::string() : why;
  });
}

void ApplyPrefs(const std::vector<std::string>& presets) {
  PrefStore* store = PrefStore::Current();
  if (!store) return;
  for (const std::string& text : presets) {
    PrefPreset p;
    if (!ParsePref(text, p)) continue;  // the command line refused it already
    if (p.isFloat) store->SetFloat(p.key, p.floatValue);
    else store->SetInt(p.key, p.intValue);
  }
}

void SeedRandom(const std::optional<uint64_t>& seed) {
  if (seed) Random::Seed(*seed);
}

}  // namespace sluice
