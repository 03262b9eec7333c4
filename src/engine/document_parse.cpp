// Parsing: JSON text into a ParsedDocument, and what can be read off one before compiling it.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/document_internal.h"

namespace sluice {

namespace document_detail {

std::string Ptr(const std::string& base, std::string_view key) { return base + "/" + Escape(key); }
std::string Ptr(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

}  // namespace document_detail

using document_detail::Escape;

namespace {

void AppendPrintable(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (u < 0x20 || u == 0x7f) out.append("\\u00").append(1, kHex[u >> 4]).append(1, kHex[u & 15]);
    else out += c;
  }
}

}  // namespace

std::string FaultLine(std::string_view file, std::string_view pointer, std::string_view reason) {
  std::string line;
  line.reserve(file.size() + pointer.size() + reason.size() + 4);
  AppendPrintable(line, file);
  line += ": ";
  AppendPrintable(line, pointer);
  line += ": ";
  AppendPrintable(line, reason);
  return line;
}

namespace {

// Builds the document's tree while keeping the JSON pointer of the place being read, so that a fault
// found while parsing names it: a syntax error, a value nested deeper than kMaxDocumentDepth (refused
// before it exists: copying or destroying a deep tree recurses once per level) and a key that repeats
// within one object.
class DocumentReader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  DocumentReader(Json& root, const std::string& file, std::vector<std::string>& faults)
      : dom_(root, false), file_(file), faults_(faults) {}

  bool null() { return Value() && dom_.null(); }
  bool boolean(bool v) { return Value() && dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return Value() && dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return Value() && dom_.number_float(v, s); }
  bool string(string_t& v) { return Value() && dom_.string(v); }
  bool binary(binary_t& v) { return Value() && dom_.binary(v); }
  bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
  bool key(string_t& k) {
    Frame& f = stack_.back();
    f.key = k;
    f.hasKey = true;
    if (!f.keys.insert(k).second) Fault(Pointer(), "duplicate key '" + k + "' (each key of an object appears once)");
    return dom_.key(k);
  }
  bool end_object() {
    stack_.pop_back();
    return Value() && dom_.end_object();
  }
  bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
  bool end_array() {
    stack_.pop_back();
    return Value() && dom_.end_array();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error while ..."; a number
    // beyond double's range: "[json.exception.out_of_range.406] number overflow parsing '1e400'".
    std::string what = e.what();
    std::string reason = what;
    if (size_t at = what.find("at line "); at != std::string::npos) reason = what.substr(at + 3);
    else if (size_t colon = what.find("] "); colon != std::string::npos) reason = what.substr(colon + 2);
    Fault(Pointer(), reason);
    return false;
  }

  bool Failed() const { return failed_; }

 private:
  struct Frame {
    bool array = false;
    size_t index = 0;
    bool hasKey = false;
    std::string key;
    std::set<std::string> keys;  // an object's keys so far
  };

  // A value is complete: the pointer moves past it.
  bool Value() {
    if (!stack_.empty()) {
      if (stack_.back().array) ++stack_.back().index;
      else stack_.back().hasKey = false;
    }
    return true;
  }
  bool Open(bool array) {
    if (stack_.size() >= kMaxDocumentDepth) {
      Fault(Pointer(), "values nested deeper than " + std::to_string(kMaxDocumentDepth) + " levels");
      return false;
    }
    stack_.emplace_back();
    stack_.back().array = array;
    return true;
  }
  // The pointer of the value being read.
  std::string Pointer() const {
    std::string pointer;
    for (const Frame& f : stack_) {
      // Appended piece by piece: `"/" + s` trips a false -Wrestrict in GCC 12's optimiser.
      if (f.array) pointer.append("/").append(std::to_string(f.index));
      else if (f.hasKey) pointer.append("/").append(Escape(f.key));
    }
    return pointer;
  }
  void Fault(const std::string& pointer, const std::string& reason) {
    faults_.push_back(FaultLine(file_, pointer, reason));
    failed_ = true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  const std::string& file_;
  std::vector<std::string>& faults_;
  std::vector<Frame> stack_;
  bool failed_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parsing

ParseResult ParseDocument(std::string_view text, const std::string& file) {
  ParseResult result;
  auto doc = std::make_shared<ParsedDocument>();
  DocumentReader reader(doc->json, file, result.faults);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &reader);
  } catch (const Json::exception& e) {  // the parser reports its errors to the reader; this is a net
    result.faults.push_back(FaultLine(file, "", e.what()));
  }
  if (ok && !reader.Failed()) result.document = std::move(doc);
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
