// Parsing: JSON text into a ParsedDocument, and what can be read off one before compiling it.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/document_internal.h"

namespace sluice {

namespace document_detail {

std::string Escape(std::string_view token) {
  std::string out;
  for (char c : token) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string Ptr(const std::string& base, std::string_view key) { return base + "/" + Escape(key); }
std::string Ptr(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

}  // namespace document_detail

using document_detail::Escape;

namespace {

// Syntax errors: the parser gives a byte offset; a second, tracking pass finds the JSON pointer of
// the place (only ever run on a document that failed).

class PathTracker : public nlohmann::json_sax<Json> {
 public:
  std::string pointer;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    stack_.push_back({false, 0, {}, false});
    return true;
  }
  bool key(string_t& k) override {
    stack_.back().key = k;
    stack_.back().hasKey = true;
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return Value();
  }
  bool start_array(std::size_t) override {
    stack_.push_back({true, 0, {}, false});
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return Value();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    for (auto& f : stack_) {
      // Appended piece by piece: `"/" + s` trips a false -Wrestrict in GCC 12's optimiser.
      if (f.array) pointer.append("/").append(std::to_string(f.index));
      else if (f.hasKey) pointer.append("/").append(Escape(f.key));
    }
    return false;
  }

 private:
  struct Frame {
    bool array;
    size_t index;
    std::string key;
    bool hasKey;
  };
  bool Value() {
    if (!stack_.empty()) {
      if (stack_.back().array) ++stack_.back().index;
      else stack_.back().hasKey = false;
    }
    return true;
  }
  std::vector<Frame> stack_;
};

}  // namespace

ParseResult ParseDocument(std::string_view text, const std::string& file) {
  ParseResult result;
  try {
    auto doc = std::make_shared<ParsedDocument>();
    doc->json = Json::parse(text.begin(), text.end());
    result.document = std::move(doc);
  } catch (const Json::exception& e) {  // parse_error, and out_of_range for a number like 1e400
    PathTracker tracker;
    Json::sax_parse(text.begin(), text.end(), &tracker);
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error while ..."
    std::string reason = what;
    if (size_t at = what.find("at line "); at != std::string::npos) reason = what.substr(at + 3);
    else if (size_t colon = what.find("] "); colon != std::string::npos) reason = what.substr(colon + 2);
    result.faults.push_back(file + ": " + tracker.pointer + ": " + reason);
  }
  return result;
}

DocumentKind KindOf(const ParsedDocument& d) {
  const Json& j = d.json;
  if (j.is_object()) {
    if (j.contains("dataAsset")) return DocumentKind::Asset;
    if (j.contains("scene") || j.contains("objects")) return DocumentKind::Scene;
  }
  return DocumentKind::Object;
}

std::vector<std::string> ReferencedNames(const ParsedDocument& d) {
  std::vector<std::string> names;
  auto add = [&](const Json& v) {
    if (!v.is_string()) return;
    std::string s = v.get<std::string>();
    if (std::find(names.begin(), names.end(), s) == names.end()) names.push_back(s);
  };
  auto walk = [&](auto& self, const Json& j) -> void {
    if (j.is_object()) {
      for (auto& [k, v] : j.items()) {
        if (k == "prefab" || k == "template" || k == "asset") add(v);
        self(self, v);
      }
    } else if (j.is_array()) {
      for (auto& v : j) self(self, v);
    }
  };
  walk(walk, d.json);
  return names;
}

}  // namespace sluice
