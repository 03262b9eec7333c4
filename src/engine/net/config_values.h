#pragma once
// Flat configuration documents: one JSON object whose members are strings, numbers or booleans, such
// as remote configuration answers and assets/config/services.json. The text is outside input, so it
// is read with limits: at most kMaxConfigBytes of text, kMaxConfigKeys members and kMaxConfigDepth
// levels of nesting (deeper text is refused before it is parsed), and every value is kept as text.
//
// Faults are lines `FILE: JSON-POINTER: reason`. A text that is not a JSON object (or breaks a limit)
// gives no values at all; a member that is not a string, number or boolean is left out with a fault
// and the others are kept.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sluice::net {

inline constexpr size_t kMaxConfigBytes = 64 * 1024;
inline constexpr size_t kMaxConfigKeys = 256;
inline constexpr size_t kMaxConfigDepth = 8;

// Member name to value text: strings as they are, numbers as written in the text, booleans as
// "true" and "false".
using ConfigValues = std::map<std::string, std::string>;

// Reads `text`; `file` names it in faults. nullopt when the whole text is refused.
std::optional<ConfigValues> ParseConfigValues(std::string_view text, std::string_view file,
                                              std::vector<std::string>& faults);

// Reads the file at `path` the same way. A missing file gives nullopt without a fault; anything else
// that is not a readable regular file of at most kMaxConfigBytes gives nullopt with one.
std::optional<ConfigValues> LoadConfigValues(const std::filesystem::path& path, std::vector<std::string>& faults);

// The value of `key` as a whole number, when its text is one (optionally signed decimal digits, or
// a number with a zero fraction such as "45.0") within the range of int.
std::optional<int> ConfigInt(const ConfigValues& values, const std::string& key);

}  // namespace sluice::net
