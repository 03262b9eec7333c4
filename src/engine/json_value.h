#pragma once
// JsonValue: a small JSON value (null, bool, integer, number, string, array, object with keys in
// insertion order) for machine-readable output such as the `sim` report, and for reading it back in
// tests. Code outside the engine uses this instead of a JSON library.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace sluice {

class JsonValue {
 public:
  enum class Type { Null, Bool, Int, Number, String, Array, Object };

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(bool b) : type_(Type::Bool), bool_(b) {}
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  JsonValue(I i) : type_(Type::Int), int_(static_cast<long long>(i)) {
    if constexpr (std::is_unsigned_v<I>) unsigned_ = i > static_cast<unsigned long long>(INT64_MAX);
  }
  template <std::floating_point F>
  JsonValue(F f) : type_(Type::Number), number_(static_cast<double>(f)) {}
  JsonValue(const char* s) : type_(Type::String), string_(s) {}
  JsonValue(std::string s) : type_(Type::String), string_(std::move(s)) {}
  JsonValue(std::string_view s) : type_(Type::String), string_(s) {}

  static JsonValue Array() { JsonValue v; v.type_ = Type::Array; return v; }
  static JsonValue Object() { JsonValue v; v.type_ = Type::Object; return v; }
  // A list of strings, as an array.
  static JsonValue Strings(const std::vector<std::string>& items);

  Type GetType() const { return type_; }
  bool IsNull() const { return type_ == Type::Null; }
  bool IsObject() const { return type_ == Type::Object; }
  bool IsArray() const { return type_ == Type::Array; }
  bool IsString() const { return type_ == Type::String; }
  bool IsNumber() const { return type_ == Type::Int || type_ == Type::Number; }

  bool AsBool() const { return bool_; }
  long long AsInt() const { return type_ == Type::Number ? static_cast<long long>(number_) : int_; }
  // An integer above INT64_MAX (AsInt wraps it).
  unsigned long long AsUnsigned() const { return static_cast<unsigned long long>(AsInt()); }
  bool IsUnsigned() const { return unsigned_; }
  double AsNumber() const { return type_ == Type::Int ? static_cast<double>(int_) : number_; }
  const std::string& AsString() const { return string_; }

  // Object: the value of `key`, inserted as null when missing (a null value becomes an object first).
  JsonValue& operator[](std::string_view key);
  // Object: the value of `key`, or nullptr.
  const JsonValue* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  const std::vector<std::pair<std::string, JsonValue>>& Members() const { return members_; }

  // Array: appends (a null value becomes an array first).
  void Push(JsonValue v);
  const std::vector<JsonValue>& Items() const { return items_; }
  const JsonValue& At(size_t i) const { return items_[i]; }
  // Elements of an array, members of an object, else 0.
  size_t Size() const;

  // JSON text; `indent` < 0 gives one line, else pretty-printed with that many spaces.
  std::string Dump(int indent = -1) const;
  // Parses JSON text; nullopt when it is not valid JSON.
  static std::optional<JsonValue> Parse(std::string_view text);

 private:
  Type type_ = Type::Null;
  bool bool_ = false;
  long long int_ = 0;
  bool unsigned_ = false;  // int_ holds the bits of an integer above INT64_MAX
  double number_ = 0;
  std::string string_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

// One reference token of a JSON pointer (RFC 6901): `~` becomes `~0` and `/` becomes `~1`, so a key
// can be appended after a "/" whatever it holds. Every fault line that names a place uses it.
std::string JsonPointerToken(std::string_view key);

}  // namespace sluice
