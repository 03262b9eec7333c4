/*
 * Leaves JSON parsing and printing to the nlohmann library and converts between its ordered values
 * and JsonValue. Parse ends in FromJson and Dump starts with ToJson; both recurse once per nesting
 * level, so stack use grows with depth.
 */
#include "engine/json_value.h"

#include <nlohmann/json.hpp>

namespace sluice {

using Json = nlohmann::ordered_json;

namespace {

Json ToJson(const JsonValue& v) {
  switch (v.GetType()) {
    case JsonValue::Type::Null: return nullptr;
    case JsonValue::Type::Bool: return v.AsBool();
    case JsonValue::Type::Int:
      // Kept apart from signed values because an unsigned one above the signed maximum would not
      // survive AsInt.
      if (v.IsUnsigned()) return v.AsUnsigned();
      return v.AsInt();
    case JsonValue::Type::Number: return v.AsNumber();
    case JsonValue::Type::String: return v.AsString();
    case JsonValue::Type::Array: {
      Json a = Json::array();
      for (auto& item : v.Items()) a.push_back(ToJson(item));
      return a;
    }
    case JsonValue::Type::Object: {
      Json o = Json::object();
      for (auto& [k, m] : v.Members()) o[k] = ToJson(m);
      return o;
    }
  }
  return nullptr;
}

JsonValue FromJson(const Json& j) {
  switch (j.type()) {
    case Json::value_t::boolean: return JsonValue(j.get<bool>());
    case Json::value_t::number_integer: return JsonValue(j.get<long long>());
    case Json::value_t::number_unsigned: return JsonValue(j.get<unsigned long long>());
    case Json::value_t::number_float: return JsonValue(j.get<double>());
    case Json::value_t::string: return JsonValue(j.get<std::string>());
    case Json::value_t::array: {
      JsonValue a = JsonValue::Array();
      for (auto& item : j) a.Push(FromJson(item));
      return a;
    }
    case Json::value_t::object: {
      JsonValue o = JsonValue::Object();
      for (auto& [k, m] : j.items()) o[k] = FromJson(m);
      return o;
    }
    // Null lands here.
    default: return JsonValue();
  }
}

}  // namespace

JsonValue JsonValue::Strings(const std::vector<std::string>& items) {
  JsonValue a = Array();
  for (auto& s : items) a.Push(s);
  return a;
}

// Looking up a missing key adds it with a null value, and a null JsonValue becomes an object
// first. Use Find to look without changing anything.
JsonValue& JsonValue::operator[](std::string_view key) {
  if (type_ == Type::Null) type_ = Type::Object;
  for (auto& [k, v] : members_)
    if (k == key) return v;
  members_.emplace_back(std::string(key), JsonValue());
  return members_.back().second;
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  for (auto& [k, v] : members_)
    if (k == key) return &v;
  return nullptr;
}

void JsonValue::Push(JsonValue v) {
  if (type_ == Type::Null) type_ = Type::Array;
  items_.push_back(std::move(v));
}

size_t JsonValue::Size() const {
  if (type_ == Type::Array) return items_.size();
  if (type_ == Type::Object) return members_.size();
  return 0;
}

// The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw.
std::string JsonValue::Dump(int indent) const { return ToJson(*this).dump(indent, ' ', false, Json::error_handler_t::replace); }

// Bad text gives nullopt, while the valid text "null" gives a JsonValue holding null, so callers
// can tell them apart.
std::optional<JsonValue> JsonValue::Parse(std::string_view text) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return FromJson(j);
}

// Escapes one key for use in a JSON pointer, where '/' separates tokens and '~' starts an escape.
// Going character by character keeps an added '~' from being escaped again: "a/b~c" becomes
// "a~1b~0c".
std::string JsonPointerToken(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

}  // namespace sluice
