/*
 * Turns JSON text into templates and data assets, and builds templates into live objects. The
 * compiler checks a parsed tree against the registered types and collects faults as "file:
 * pointer: reason" lines instead of stopping at the first. References stay pending until the whole
 * node tree exists, then become child-index paths and finally preorder indices. Building goes in
 * three stages: create the objects under suspended roots, apply the field values, then resume the
 * roots. That order lets a reference point at an object that comes later in the document.
 */
#include "engine/document.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

// Key order matters to us (components are an array, but faults and overrides follow the document).
using Json = nlohmann::ordered_json;

class ParsedDocument {
 public:
  Json json;
};

// A reference as written in the document, kept from CompileRef until ResolveRefs has found its
// target. `pointer` is the place of the reference in the JSON, so that faults found later can
// still name it. `hasComponent` tells an omitted component from an empty name.
struct DocValue::PendingRef {
  std::string path;
  std::string component;
  bool hasComponent = false;
  std::string pointer;
};

namespace {

// ---------------------------------------------------------------------------------------------
// Text helpers

std::string Escape(std::string_view token) {
  // JSON Pointer escaping, which keeps a key containing a slash in one segment: "a/b" becomes
  // "a~1b". Working character by character means that the "~" of an inserted escape is not escaped
  // again.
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

std::string Demangle(const char* name) {
  // Takes mangled and readable names alike. In the Itanium scheme a plain class name starts with
  // its length and a nested one is wrapped in N...E, so "N6sluice6CameraE" ends up as "Camera".
  // Other text is returned as it came, and null or empty input gives "?".
  if (!name || !*name) return "?";
  bool mangled = (name[0] >= '0' && name[0] <= '9') || (name[0] == 'N' && name[std::strlen(name) - 1] == 'E');
  if (!mangled) return name;
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || !out) return name;
  std::string s = out;
  // __cxa_demangle allocates its result with malloc, so the text is copied first and the buffer
  // then released with free.
  std::free(out);
  // The inner loop removes repeated occurrences too, such as those inside template arguments.
  for (const char* prefix : {"sluice::", "(anonymous namespace)::"})
    for (size_t at; (at = s.find(prefix)) != std::string::npos;) s.erase(at, std::strlen(prefix));
  return s;
}

std::string Describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
      std::string s = j.get<std::string>();
      // Keeps fault lines short: 24 bytes are shown whole, while 25 are cut to 21 plus three dots.
      if (s.size() > 24) s = s.substr(0, 21) + "...";
      return "string \"" + s + "\"";
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "number " + j.dump();
    case Json::value_t::array: return "an array of " + std::to_string(j.size());
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

std::string Quote(const std::string& path) { return path.empty() ? "the root object" : "'" + path + "'"; }
std::string ObjectAt(const std::string& path) { return path.empty() ? "the root object" : "object '" + path + "'"; }

std::string EnumNames(const EnumInfo& e) {
  std::string s;
  for (auto& entry : e.entries) {
    if (!s.empty()) s += ", ";
    s += entry.name;
  }
  return s;
}

// Whether a component reference field of type `field` may point at a component of `type`. Answered
// with a detached instance of the type (nothing runs on it); remembered per pair.
bool Accepts(const TypeInfo* field, const ComponentType* type) {
  static std::mutex mutex;
  static std::map<std::pair<const TypeInfo*, const ComponentType*>, bool> memo;
  // The lock is held across the probe as well, so threads asking about the same pair create one
  // instance between them.
  std::lock_guard lock(mutex);
  auto key = std::make_pair(field, type);
  if (auto it = memo.find(key); it != memo.end()) return it->second;
  // `acceptsComponent` tests a component pointer and not a type, hence the need for a real
  // instance. It is destroyed when this function returns.
  std::unique_ptr<Component> probe = type->create();
  bool ok = field->acceptsComponent && field->acceptsComponent(probe.get());
  memo.emplace(key, ok);
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Syntax errors: the parser gives a byte offset; a second, tracking pass finds the JSON pointer of
// the place (only ever run on a document that failed).

class PathTracker : public nlohmann::json_sax<Json> {
 public:
  // Filled in by parse_error from the open frames. In {"a": [1, x]} the parser fails at x with key
  // "a" and index 1 on the stack, which gives "/a/1".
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
    // A closed container is itself a value of its parent. Its own frame must go first, so that
    // Value() advances the parent's position and not the container's.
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
    // Returning false ends the parse, so the pointer is built once, for the first error.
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
    // Called after a finished value: an array moves on to the next index, and an object forgets
    // its key. An error between two members of an object is therefore reported at the object and
    // not at the previous key.
    if (!stack_.empty()) {
      if (stack_.back().array) ++stack_.back().index;
      else stack_.back().hasKey = false;
    }
    return true;
  }
  std::vector<Frame> stack_;
};

// ---------------------------------------------------------------------------------------------
// Walking compiled values

template <class Fn>
void ForEachValue(DocValue& v, const TypeInfo* type, Fn& fn) {
  // The value is visited before its parts. A record's parts take their types from their own
  // fields, while a list's items share the element type.
  fn(v, type);
  if (v.kind == DocValue::Kind::Record)
    for (auto& f : v.fields) ForEachValue(f.value, f.field->type, fn);
  else if (v.kind == DocValue::Kind::List)
    for (auto& item : v.items) ForEachValue(item, type->element, fn);
}

// Visits the field values of a node's components, then those of its descendants. Rebase,
// ResolveRefs and Finalize reach references through this walk, including references nested in
// records and lists.
template <class Fn>
void ForEachValue(TemplateNode& node, Fn& fn) {
  for (auto& entry : node.components)
    for (auto& f : entry.fields) ForEachValue(f.value, f.field->type, fn);
  for (auto& child : node.children) ForEachValue(child, fn);
}

// Later values win; two records merge field by field (lists and everything else are replaced).
void MergeFields(std::vector<FieldValue>& base, std::vector<FieldValue>&& over) {
  // Fields match by their FieldInfo pointer. A record {x: 1, y: 2} overridden with {y: 5} becomes
  // {x: 1, y: 5}, but a list [1, 2, 3] overridden with [9] becomes [9]. An overriding null
  // replaces the earlier value too, and ApplyValue then skips the field.
  for (auto& o : over) {
    auto it = std::find_if(base.begin(), base.end(), [&](const FieldValue& b) { return b.field == o.field; });
    if (it == base.end()) base.push_back(std::move(o));
    else if (it->value.kind == DocValue::Kind::Record && o.value.kind == DocValue::Kind::Record)
      MergeFields(it->value.fields, std::move(o.value.fields));
    else it->value = std::move(o.value);
  }
}

// ---------------------------------------------------------------------------------------------
// Applying compiled values to live objects

template <class I>
void Store(void* addr, long long v) {
  // Writes an enum through an integer of the same size, since its real type is not known here.
  // Copying bytes avoids accessing the enum through a pointer to another type.
  I i = static_cast<I>(v);
  std::memcpy(addr, &i, sizeof(I));
}

// Writes one compiled value into the memory at `addr`, which must hold an object of type `t`. The
// value's kind is not checked against the type again: it has to come from CompileValue for that
// same type. `objects` is null for data assets, and references are then left alone.
void ApplyValue(const TypeInfo* t, void* addr, const DocValue& v, const std::vector<Ref<GameObject>>* objects) {
  using K = DocValue::Kind;
  // A null leaves the target as its constructor set it.
  if (v.kind == K::Null) return;
  switch (t->kind) {
    case FieldKind::Bool: *static_cast<bool*>(addr) = v.boolean; break;
    case FieldKind::Int: *static_cast<int*>(addr) = static_cast<int>(v.integer); break;
    case FieldKind::Float: *static_cast<float*>(addr) = static_cast<float>(v.number); break;
    case FieldKind::Double: *static_cast<double*>(addr) = v.number; break;
    case FieldKind::String: *static_cast<std::string*>(addr) = v.text; break;
    case FieldKind::Enum:
      switch (t->enumSize) {
        case 1: Store<int8_t>(addr, v.integer); break;
        case 2: Store<int16_t>(addr, v.integer); break;
        case 8: Store<int64_t>(addr, v.integer); break;
        default: Store<int32_t>(addr, v.integer); break;
      }
      break;
    case FieldKind::Vec2: *static_cast<Vec2*>(addr) = v.vec.xy(); break;
    case FieldKind::Vec3: *static_cast<Vec3*>(addr) = v.vec; break;
    case FieldKind::Color: *static_cast<Color*>(addr) = v.color; break;
    case FieldKind::ObjectRef:
      // `target` is a preorder index, and `objects` is filled in that same order. The size test
      // leaves the reference unset while its object has not been created.
      if (objects && v.target < objects->size()) t->assignObject(addr, (*objects)[v.target].Get());
      break;
    case FieldKind::ComponentRef:
      // `component` was counted in the template's component list, so it is checked against what
      // the live object has now.
      if (objects && v.target < objects->size())
        if (GameObject* o = (*objects)[v.target].Get(); o && v.component >= 0 &&
                                                         static_cast<size_t>(v.component) < o->Components().size())
          t->assignComponent(addr, o->Components()[v.component].get());
      break;
    case FieldKind::AssetRef: t->assignAsset(addr, v.asset); break;
    case FieldKind::TemplateRef: t->assignTemplate(addr, v.tmpl); break;
    case FieldKind::Record:
      // Values go in before the record's hook runs, so the hook sees them loaded. Hooks of nested
      // records run before the hook of the record that holds them.
      for (auto& f : v.fields) ApplyValue(f.field->type, f.field->address(addr), f.value, objects);
      if (t->record->afterLoad) t->record->afterLoad(addr);
      break;
    case FieldKind::List:
      // The list takes the document's length first, because item addresses are valid only once the
      // resizing is done.
      t->listResize(addr, v.items.size());
      for (size_t i = 0; i < v.items.size(); ++i) ApplyValue(t->element, t->listAt(addr, i), v.items[i], objects);
      break;
  }
}

}  // namespace

// Gives the type names used in fault texts, recursing through lists: a list of lists of int reads
// "List of List of int".
std::string DescribeType(const TypeInfo* t) {
  switch (t->kind) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::Double: return "double";
    case FieldKind::String: return "string";
    case FieldKind::Enum: return t->enumInfo->typeName;
    case FieldKind::Vec2: return "Vec2";
    case FieldKind::Vec3: return "Vec3";
    case FieldKind::Color: return "Color";
    case FieldKind::ObjectRef: return "Ref<GameObject>";
    case FieldKind::ComponentRef: return "Ref<" + Demangle(t->targetType) + ">";
    case FieldKind::AssetRef: return "AssetRef<" + Demangle(t->targetType) + ">";
    case FieldKind::TemplateRef: return "TemplateRef";
    case FieldKind::Record: return Demangle(t->name);
    case FieldKind::List: return "List of " + DescribeType(t->element);
  }
  return "?";
}

// ---------------------------------------------------------------------------------------------
// Parsing

ParseResult ParseDocument(std::string_view text, const std::string& file) {
  ParseResult result;
  try {
    auto doc = std::make_shared<ParsedDocument>();
    doc->json = Json::parse(text.begin(), text.end());
    result.document = std::move(doc);
  } catch (const Json::exception& e) {  // parse_error, and out_of_range for a number like 1e400
    // The exception does not carry a JSON pointer, so the text is read again with the tracker. Its
    // return value is not needed, since this text has already failed once.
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
  // "dataAsset" is tested first and so wins over scene keys in the same document. Anything
  // unrecognised counts as an object, even a top level that is no JSON object; CompileTemplate
  // then reports that as a fault.
  if (j.is_object()) {
    if (j.contains("dataAsset")) return DocumentKind::Asset;
    if (j.contains("scene") || j.contains("objects")) return DocumentKind::Scene;
  }
  return DocumentKind::Object;
}

std::vector<std::string> ReferencedNames(const ParsedDocument& d) {
  std::vector<std::string> names;
  // The linear search drops duplicates while keeping the order in which names first appear.
  auto add = [&](const Json& v) {
    if (!v.is_string()) return;
    std::string s = v.get<std::string>();
    if (std::find(names.begin(), names.end(), s) == names.end()) names.push_back(s);
  };
  // The lambda receives itself as an argument because it has no name to recurse by. It goes by key
  // alone, without type information, so a component field that happens to be called "asset" and
  // holds a string is collected too.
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

// ---------------------------------------------------------------------------------------------
// Compiling

class TemplateCompiler {
 public:
  // `start_` remembers how many faults the caller's list already held, so Failed() judges this
  // compilation alone. The resolver and the fault list are kept by reference and must outlive the
  // compiler.
  TemplateCompiler(const std::string& file, DocumentResolver& resolver, std::vector<std::string>& faults)
      : file_(file), resolver_(resolver), faults_(faults), start_(faults.size()) {}

  std::shared_ptr<const Template> CompileTemplate(const Json& top, const std::string& name) {
    auto t = std::make_shared<Template>();
    t->name_ = name;
    t->file_ = file_;
    // The default scene name is the last path segment without its extension: "levels/intro.json"
    // gives "intro". The size test keeps a name that is just ".json" from becoming empty. A
    // "scene" key in the document replaces this default.
    size_t slash = name.find_last_of('/');
    t->sceneName_ = slash == std::string::npos ? name : name.substr(slash + 1);
    if (t->sceneName_.size() > 5 && t->sceneName_.ends_with(".json"))
      t->sceneName_.resize(t->sceneName_.size() - 5);
    if (!top.is_object()) {
      Fault("", "expected an object at the top level, got " + Describe(top));
      return nullptr;
    }
    if (top.contains("scene") || top.contains("objects")) {
      t->isScene_ = true;
      for (auto& [key, value] : top.items()) {
        std::string kp = Ptr("", key);
        if (key == "scene") {
          if (value.is_string()) t->sceneName_ = value.get<std::string>();
          else Fault(kp, "expected the scene's name, got " + Describe(value));
        } else if (key == "objects") {
          if (!value.is_array()) {
            Fault(kp, "expected an array of objects, got " + Describe(value));
            continue;
          }
          for (size_t i = 0; i < value.size(); ++i) {
            // A root is added even if its element turns out to be faulty, so root indices stay
            // equal to the array positions used in paths.
            t->roots_.emplace_back();
            CompileNode(value[i], Ptr(kp, i), {static_cast<uint32_t>(i)}, t->roots_.back());
          }
        } else {
          Fault(kp, "unknown key '" + key + "' (a scene has \"scene\" and \"objects\")");
        }
      }
    } else {
      t->roots_.emplace_back();
      CompileNode(top, "", {0}, t->roots_.back());
    }
    // References are checked even after other faults, so that every fault is reported at once.
    ResolveRefs(*t);
    // After a fault some references may still be pending with an incomplete path, which Finalize
    // could not follow.
    if (Failed()) return nullptr;
    // Must come last: Finalize stores pointers to nodes, and growing `roots_` or a `children`
    // vector afterwards would invalidate them.
    Finalize(*t);
    return t;
  }

  std::shared_ptr<DataAsset> CompileAsset(const Json& top) {
    // Makes CompileRef reject references, because an asset has no object tree in which to look
    // them up.
    inAsset_ = true;
    if (!top.is_object()) {
      Fault("", "expected an object at the top level, got " + Describe(top));
      return nullptr;
    }
    const AssetType* type = nullptr;
    // Remembered instead of compiled on the spot, because "fields" may come before "dataAsset" and
    // the type must be known first.
    const Json* fields = nullptr;
    for (auto& [key, value] : top.items()) {
      std::string kp = Ptr("", key);
      if (key == "dataAsset") {
        if (!value.is_string()) Fault(kp, "expected a data asset type name, got " + Describe(value));
        else if (!(type = TypeRegistry::Get().FindAsset(value.get<std::string>())))
          Fault(kp, "unknown data asset type '" + value.get<std::string>() + "'");
      } else if (key == "fields") {
        fields = &value;
      } else {
        Fault(kp, "unknown key '" + key + "' (a data asset has \"dataAsset\" and \"fields\")");
      }
    }
    if (!type) return nullptr;
    std::vector<FieldValue> values;
    if (fields) CompileFields(*type->fields, type->name, *fields, "/fields", values, nullptr);
    if (Failed()) return nullptr;
    // The instance is created after the document has passed every check, so a faulty document does
    // not yield a half-filled asset.
    std::shared_ptr<DataAsset> asset = type->create();
    void* self = type->self(asset.get());
    for (auto& f : values) ApplyValue(f.field->type, f.field->address(self), f.value, nullptr);
    // Runs after the whole set of fields is in place, as it does for records.
    if (type->fields->afterLoad) type->fields->afterLoad(self);
    return asset;
  }

 private:
  bool Failed() const { return faults_.size() > start_; }
  void Fault(const std::string& pointer, const std::string& reason) {
    faults_.push_back(file_ + ": " + pointer + ": " + reason);
  }
  // Takes over the faults of a linked document without repeating them, since several links may
  // lead to the same broken document.
  void AddFaults(const std::vector<std::string>& more) {
    for (auto& f : more)
      if (std::find(faults_.begin(), faults_.end(), f) == faults_.end()) faults_.push_back(f);
  }

  // ---- objects ----

  void CompileNode(const Json& j, const std::string& ptr, const std::vector<uint32_t>& path, TemplateNode& out) {
    // `path` holds the child indices from the top of the template down to this node: {0, 2} is the
    // third child of the first root.
    if (!j.is_object()) {
      Fault(ptr, "expected an object (a scene object), got " + Describe(j));
      return;
    }
    bool instance = false;
    // The prefab is copied in before the other keys are read, wherever it stands in the document,
    // because those keys change the copy. Handling it later would overwrite them.
    if (auto it = j.find("prefab"); it != j.end()) {
      std::string kp = Ptr(ptr, "prefab");
      if (!it->is_string()) {
        Fault(kp, "expected a template name, got " + Describe(*it));
        // Remembers this place as unknown content, so that references into it do not add faults on
        // top of this one.
        broken_.insert(path);
      } else {
        std::string name = it->get<std::string>();
        DocumentLink link = resolver_.ResolveTemplate(name);
        if (!link.tmpl) {
          AddFaults(link.faults);
          Fault(kp, link.reason);
          broken_.insert(path);
        } else if (link.tmpl->IsScene()) {
          Fault(kp, "'" + name + "' is a scene; a prefab must be an object template");
          broken_.insert(path);
        } else {
          // Copies the prefab's whole tree, so overrides below leave the shared template
          // unchanged. An object template has exactly one root, the one CompileTemplate adds.
          out = link.tmpl->Roots()[0];
          Rebase(out, path);
          instance = true;
        }
      }
    }
    // `hasPrefab` says that the key was written, `instance` that the prefab was loaded. With a
    // prefab that failed to load, overrides are skipped silently, as the failure has been reported
    // already.
    bool hasPrefab = j.contains("prefab");
    for (auto& [key, value] : j.items()) {
      std::string kp = Ptr(ptr, key);
      if (key == "prefab" || key == "children") continue;
      if (NodeKey(key, value, kp, out)) continue;
      if (key == "components") {
        // On a prefab's copy the new components go after the existing ones, so component indices
        // in the prefab's resolved references still hold.
        CompileComponents(value, kp, out.components);
      } else if (key == "override") {
        if (!hasPrefab) Fault(kp, "\"override\" needs a \"prefab\"");
        else if (instance) Override(value, kp, out, "the prefab's root");
      } else if (key == "overrideChildren") {
        if (!hasPrefab) Fault(kp, "\"overrideChildren\" needs a \"prefab\"");
        else if (instance) OverrideChildren(value, kp, out);
      } else {
        Fault(kp, "unknown key '" + key + "'");
      }
    }
    // Children come last, whatever the key order, so "overrideChildren" sees just the prefab's own
    // nodes.
    if (auto it = j.find("children"); it != j.end()) {
      std::string kp = Ptr(ptr, "children");
      if (!it->is_array()) {
        Fault(kp, "expected an array of objects, got " + Describe(*it));
        return;
      }
      for (size_t i = 0; i < it->size(); ++i) {
        std::vector<uint32_t> childPath = path;
        // Added children continue the numbering of the prefab's: if it brought two, the first one
        // added here gets index 2. The index is read before the push, so it equals the child's
        // final position.
        childPath.push_back(static_cast<uint32_t>(out.children.size()));
        TemplateNode child;
        CompileNode((*it)[i], Ptr(kp, i), childPath, child);
        out.children.push_back(std::move(child));
      }
    }
  }

  // The keys every object (and every object override) may set; false for any other key.
  bool NodeKey(const std::string& key, const Json& v, const std::string& kp, TemplateNode& out) {
    // Touches a property only when its key is present, so a prefab's copy keeps the rest. A value
    // of the wrong type still returns true: the key was recognised, and the caller must not report
    // it as unknown as well.
    if (key == "name") {
      if (v.is_string()) out.name = v.get<std::string>();
      else Fault(kp, "expected a string, got " + Describe(v));
    } else if (key == "tag") {
      if (v.is_string()) out.tag = v.get<std::string>();
      else Fault(kp, "expected a string, got " + Describe(v));
    } else if (key == "layer") {
      if (v.is_number_integer()) {
        long long l = v.get<long long>();
        if (l < 0 || l > 31) Fault(kp, "layer " + std::to_string(l) + " is out of range (0..31)");
        else out.layer = static_cast<int>(l);
      } else if (v.is_string()) {
        std::string reason;
        int layer = 0;
        if (resolver_.ResolveLayer(v.get<std::string>(), layer, reason)) out.layer = layer;
        else Fault(kp, reason);
      } else {
        Fault(kp, "expected a layer number (0..31) or name, got " + Describe(v));
      }
    } else if (key == "active") {
      if (v.is_boolean()) out.active = v.get<bool>();
      else Fault(kp, "expected true or false, got " + Describe(v));
    } else if (key == "position") {
      // With two numbers z becomes 0, even where a prefab had set another z.
      Vector(v, kp, out.position, 0, "expected [x, y, z] or [x, y]");
    } else if (key == "rotation") {
      // A bare number is an angle about z and clears x and y: 90 gives {0, 0, 90}.
      if (v.is_number()) out.rotation = {0, 0, v.get<float>()};
      else Vector(v, kp, out.rotation, 0, "expected degrees about z, or [x, y, z]");
    } else if (key == "scale") {
      if (v.is_number()) {
        float s = v.get<float>();
        out.scale = {s, s, s};
      } else {
        // The default for z is 1 here, since 0 would flatten the object along z.
        Vector(v, kp, out.scale, 1, "expected a number, [x, y, z] or [x, y]");
      }
    } else {
      return false;
    }
    return true;
  }

  // [x, y] (z from `z`) or [x, y, z].
  bool Vector(const Json& v, const std::string& kp, Vec3& out, float z, const char* expected) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) {
      Fault(kp, std::string(expected) + ", got " + Describe(v));
      return false;
    }
    // Elements are gathered in a local array, so `out` changes only when they are all numbers. The
    // loop goes on after a bad element to report the others too.
    float c[3] = {0, 0, z};
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) {
        Fault(Ptr(kp, i), "expected a number, got " + Describe(v[i]));
        ok = false;
      } else {
        c[i] = v[i].get<float>();
      }
    }
    if (ok) out = {c[0], c[1], c[2]};
    return ok;
  }

  void CompileComponents(const Json& v, const std::string& kp, std::vector<ComponentSpec>& out) {
    if (!v.is_array()) {
      Fault(kp, "expected an array of components, got " + Describe(v));
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      const Json& item = v[i];
      std::string ip = Ptr(kp, i);
      std::string typeName;
      const Json* fields = nullptr;
      std::string tp = ip;
      if (item.is_string()) {
        typeName = item.get<std::string>();
      } else if (item.is_object() && item.size() == 1) {
        // The single key is the type name and its value the fields, as in {"Camera": {"depth":
        // 1}}. The bare string form leaves `fields` null, so the component keeps its constructed
        // values.
        typeName = item.begin().key();
        fields = &item.begin().value();
        tp = Ptr(ip, typeName);
      } else {
        Fault(ip, "expected {\"ComponentType\": {fields}} or \"ComponentType\", got " + Describe(item));
        continue;
      }
      const ComponentType* type = TypeRegistry::Get().FindComponent(typeName);
      if (!type) {
        Fault(tp, "unknown component type '" + typeName + "'");
        continue;
      }
      ComponentSpec entry;
      entry.type = type;
      if (fields) CompileFields(*type->fields, type->name, *fields, tp, entry.fields, &entry.enabled);
      out.push_back(std::move(entry));
    }
  }

  // {"ComponentType": {fields}} applied to the components of `node` (a prefab's object).
  void Override(const Json& v, const std::string& kp, TemplateNode& node, const std::string& where) {
    if (!v.is_object()) {
      Fault(kp, "expected {\"ComponentType\": {fields}}, got " + Describe(v));
      return;
    }
    for (auto& [typeName, fields] : v.items()) {
      std::string tp = Ptr(kp, typeName);
      // Finds the first component of that type; a second one of the same type on the node is not
      // reached.
      auto it = std::find_if(node.components.begin(), node.components.end(),
                             [&](const ComponentSpec& s) { return s.type->name == typeName; });
      if (it == node.components.end()) {
        // Separates a misspelt type name from a real type that this object does not have.
        if (!TypeRegistry::Get().FindComponent(typeName)) Fault(tp, "unknown component type '" + typeName + "'");
        else Fault(tp, where + " has no " + typeName + " component");
        continue;
      }
      std::vector<FieldValue> values;
      bool enabled = it->enabled;
      CompileFields(*it->type->fields, typeName, fields, tp, values, &enabled);
      it->enabled = enabled;
      // Merging keeps the prefab's values for fields that the override does not mention. The
      // component list itself keeps its length and order, so references to its entries stay valid.
      MergeFields(it->fields, std::move(values));
    }
  }

  // {"path/inside/the/prefab": {object keys, "override": {...}, "components": [...]}}
  void OverrideChildren(const Json& v, const std::string& kp, TemplateNode& root) {
    if (!v.is_object()) {
      Fault(kp, "expected {\"path\": {changes}}, got " + Describe(v));
      return;
    }
    for (auto& [path, changes] : v.items()) {
      std::string pp = Ptr(kp, path);
      std::string reason;
      // Looks in the instance's copy as it stands now. If an earlier entry has renamed a node,
      // later entries must use the new name.
      TemplateNode* node = FindBelow(root, path, reason);
      if (!node) {
        Fault(pp, reason);
        continue;
      }
      if (!changes.is_object()) {
        Fault(pp, "expected an object of changes, got " + Describe(changes));
        continue;
      }
      for (auto& [key, value] : changes.items()) {
        std::string cp = Ptr(pp, key);
        // "prefab" and "children" are not accepted here, so an override cannot change the shape of
        // the tree that paths are counted in.
        if (NodeKey(key, value, cp, *node)) continue;
        if (key == "override") Override(value, cp, *node, Quote(path));
        else if (key == "components") CompileComponents(value, cp, node->components);
        else Fault(cp, "unknown key '" + key + "' (an override changes object keys, \"override\" and \"components\")");
      }
    }
  }

  // ---- fields and values ----

  void CompileFields(const RecordInfo& rec, const std::string& typeName, const Json& obj, const std::string& ptr,
                     std::vector<FieldValue>& out, bool* enabled) {
    if (!obj.is_object()) {
      Fault(ptr, "expected an object of " + typeName + " fields, got " + Describe(obj));
      return;
    }
    for (auto& [key, value] : obj.items()) {
      std::string kp = Ptr(ptr, key);
      // `enabled` is non-null for components only. There the key sets the component's switch; in a
      // record or an asset it is looked up like any other field.
      if (enabled && key == "enabled") {
        if (value.is_boolean()) *enabled = value.get<bool>();
        else Fault(kp, "expected true or false, got " + Describe(value));
        continue;
      }
      const FieldInfo* field = rec.Find(key);
      if (!field) {
        Fault(kp, "unknown field '" + key + "' of " + typeName);
        continue;
      }
      FieldValue fv;
      fv.field = field;
      // A value that fails is dropped and the loop goes on, so one pass reports the faults of the
      // remaining fields too. The recorded fault makes the whole compilation fail in the end.
      if (CompileValue(field->type, value, kp, fv.value)) out.push_back(std::move(fv));
    }
  }

  // Returns false so that callers can report a fault and fail in a single statement.
  bool Mistyped(const std::string& ptr, const std::string& expected, const Json& j) {
    Fault(ptr, "expected " + expected + ", got " + Describe(j));
    return false;
  }

  bool Number(const Json& j, const std::string& ptr, double& out) {
    if (!j.is_number()) return Mistyped(ptr, "a number", j);
    out = j.get<double>();
    return true;
  }

  bool CompileValue(const TypeInfo* t, const Json& j, const std::string& ptr, DocValue& out) {
    using K = DocValue::Kind;
    // Checks `j` against the field type and fills `out` in the form ApplyValue expects. After a
    // false result `out` may be partly filled and must be discarded. For reference, asset and
    // template fields null is valid and leaves `out` untouched.
    switch (t->kind) {
      case FieldKind::Bool:
        if (!j.is_boolean()) return Mistyped(ptr, "true or false", j);
        out.kind = K::Bool;
        out.boolean = j.get<bool>();
        return true;
      case FieldKind::Int: {
        long long v = 0;
        if (j.is_number_unsigned()) {
          auto u = j.get<unsigned long long>();
          // Compared while still unsigned: 18446744073709551615 would turn into -1 as a signed
          // value and pass the range check below.
          if (u > static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
            Fault(ptr, j.dump() + " is out of range for int");
            return false;
          }
          v = static_cast<long long>(u);
        } else if (j.is_number_integer()) {
          v = j.get<long long>();
        } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
                   std::fabs(j.get<double>()) < 4e9) {
          // Whole floats are accepted: 3.0 becomes 3, while 3.5 is mistyped. The 4e9 bound keeps
          // this cast within range; 3e9 gets through here and then fails the int check below.
          v = static_cast<long long>(j.get<double>());
        } else {
          return Mistyped(ptr, "an integer", j);
        }
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
          Fault(ptr, j.dump() + " is out of range for int");
          return false;
        }
        out.kind = K::Int;
        out.integer = v;
        return true;
      }
      case FieldKind::Float:
      case FieldKind::Double:
        // The value is kept as a double for both types, and ApplyValue narrows it for a float
        // field.
        if (!Number(j, ptr, out.number)) return false;
        out.kind = K::Number;
        return true;
      case FieldKind::String:
        if (!j.is_string()) return Mistyped(ptr, "a string", j);
        out.kind = K::String;
        out.text = j.get<std::string>();
        return true;
      case FieldKind::Enum: {
        const EnumInfo& e = *t->enumInfo;
        if (!j.is_string()) return Mistyped(ptr, std::string("a ") + e.typeName + " name (one of: " + EnumNames(e) + ")", j);
        if (!e.ValueOf(j.get<std::string>(), out.integer)) {
          Fault(ptr, std::string("unknown ") + e.typeName + " '" + j.get<std::string>() + "' (one of: " + EnumNames(e) + ")");
          return false;
        }
        // Enums travel as integers; ApplyValue picks the width to store from `enumSize`.
        out.kind = K::Int;
        return true;
      }
      case FieldKind::Vec2:
        // The length is checked here because Vector would also take three numbers.
        if (!j.is_array() || j.size() != 2) return Mistyped(ptr, "[x, y]", j);
        if (!Vector(j, ptr, out.vec, 0, "expected [x, y]")) return false;
        out.kind = K::Vec;
        return true;
      case FieldKind::Vec3:
        if (!Vector(j, ptr, out.vec, 0, "expected [x, y, z] or [x, y]")) return false;
        out.kind = K::Vec;
        return true;
      case FieldKind::Color:
        if (!CompileColor(j, ptr, out.color)) return false;
        out.kind = K::Color;
        return true;
      case FieldKind::ObjectRef:
      case FieldKind::ComponentRef:
        return CompileRef(t, j, ptr, out);
      case FieldKind::AssetRef: {
        if (j.is_null()) return true;
        std::string name;
        if (!NamedLink(j, ptr, "asset", name)) return false;
        DocumentLink link = resolver_.ResolveAsset(name);
        if (!link.asset) {
          // Reports the linked document's own faults first and then one at this link, which shows
          // where the link was made.
          AddFaults(link.faults);
          Fault(ptr + "/asset", link.reason);
          return false;
        }
        // The asset loaded, but it may be of another type than the field points to.
        if (!t->acceptsAsset(link.asset.get())) {
          Fault(ptr + "/asset", "asset '" + name + "' is a " + link.asset->TypeName() + "; expected " +
                                    Demangle(t->targetType));
          return false;
        }
        out.kind = K::Asset;
        out.asset = std::move(link.asset);
        return true;
      }
      case FieldKind::TemplateRef: {
        if (j.is_null()) return true;
        std::string name;
        if (!NamedLink(j, ptr, "template", name)) return false;
        DocumentLink link = resolver_.ResolveTemplate(name);
        if (!link.tmpl) {
          AddFaults(link.faults);
          Fault(ptr + "/template", link.reason);
          return false;
        }
        out.kind = K::Template;
        out.tmpl = std::move(link.tmpl);
        return true;
      }
      case FieldKind::Record: {
        // CompileFields returns nothing, so a grown fault list is how a bad record is recognised.
        size_t before = faults_.size();
        CompileFields(*t->record, DescribeType(t), j, ptr, out.fields, nullptr);
        out.kind = K::Record;
        return faults_.size() == before;
      }
      case FieldKind::List: {
        if (!j.is_array()) return Mistyped(ptr, "an array (" + DescribeType(t) + ")", j);
        bool ok = true;
        out.kind = K::List;
        out.items.resize(j.size());
        // CompileValue stands before `&& ok` so that it runs for the remaining items after one has
        // failed. The other way round, short-circuiting would hide their faults.
        for (size_t i = 0; i < j.size(); ++i) ok = CompileValue(t->element, j[i], Ptr(ptr, i), out.items[i]) && ok;
        return ok;
      }
    }
    return false;
  }

  bool CompileColor(const Json& j, const std::string& ptr, Color& out) {
    const char* expected = "\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] (0..1)";
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      bool hex = s.size() == 7 || s.size() == 9;
      // The length test has to come first, because s[0] is read here. Checking the digits now
      // means that stoi below finds two valid ones each time.
      hex = hex && s[0] == '#' && s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
      if (!hex) {
        Fault(ptr, std::string("expected ") + expected + ", got " + Describe(j));
        return false;
      }
      // Two hex digits become a fraction of 255: "80" is 128, or about 0.502.
      auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
      out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
      return true;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return Mistyped(ptr, expected, j);
    // With three numbers alpha stays 1. The values are stored as given, without clamping to 0..1.
    float c[4] = {1, 1, 1, 1};
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      double d = 0;
      if (Number(j[i], Ptr(ptr, i), d)) c[i] = static_cast<float>(d);
      else ok = false;
    }
    if (ok) out = {c[0], c[1], c[2], c[3]};
    return ok;
  }

  // {"<key>": "name"}
  bool NamedLink(const Json& j, const std::string& ptr, const char* key, std::string& name) {
    std::string expected = std::string("{\"") + key + "\": NAME} or null";
    if (!j.is_object() || !j.contains(key)) return Mistyped(ptr, expected, j);
    bool ok = true;
    for (auto& [k, v] : j.items()) {
      if (k == key) {
        if (v.is_string()) name = v.get<std::string>();
        else ok = Mistyped(Ptr(ptr, k), "a resource name", v);
      } else {
        // Cuts the 8 characters of " or null" from the end, which leaves, for example, {"asset":
        // NAME}.
        Fault(Ptr(ptr, k), "unknown key '" + k + "' in " + expected.substr(0, expected.size() - 8));
        ok = false;
      }
    }
    return ok;
  }

  bool CompileRef(const TypeInfo* t, const Json& j, const std::string& ptr, DocValue& out) {
    bool component = t->kind == FieldKind::ComponentRef;
    if (j.is_null()) return true;
    std::string expected = component ? "{\"ref\": PATH, \"component\": TYPE} or null" : "{\"ref\": PATH} or null";
    if (!j.is_object() || !j.contains("ref")) return Mistyped(ptr, expected, j);
    if (inAsset_) {
      Fault(ptr, "a data asset cannot refer to scene objects");
      return false;
    }
    // The target may stand later in the document, so its path is merely noted here. ResolveRefs
    // looks it up once the nodes are complete.
    auto pending = std::make_shared<DocValue::PendingRef>();
    pending->pointer = ptr;
    bool ok = true;
    for (auto& [k, v] : j.items()) {
      std::string kp = Ptr(ptr, k);
      if (k == "ref") {
        if (v.is_string()) pending->path = v.get<std::string>();
        else ok = Mistyped(kp, "a path of object names", v);
      } else if (k == "component" && component) {
        if (v.is_string()) {
          pending->component = v.get<std::string>();
          pending->hasComponent = true;
        } else {
          ok = Mistyped(kp, "a component type name", v);
        }
      } else if (k == "component") {
        Fault(kp, "a GameObject reference takes no \"component\"");
        ok = false;
      } else {
        Fault(kp, "unknown key '" + k + "' in a reference");
        ok = false;
      }
    }
    // Checked after the loop, so that the faults of several keys are reported together.
    if (!ok) return false;
    out.kind = component ? DocValue::Kind::ComponentRef : DocValue::Kind::ObjectRef;
    out.pending = std::move(pending);
    return true;
  }

  // ---- references ----

  // Prefixes the (already resolved) references of a prefab's copy with the instance's own path.
  static void Rebase(TemplateNode& node, const std::vector<uint32_t>& prefix) {
    auto fn = [&](DocValue& v, const TypeInfo*) {
      if ((v.kind == DocValue::Kind::ObjectRef || v.kind == DocValue::Kind::ComponentRef) && !v.pending) {
        std::vector<uint32_t> p = prefix;
        // The first index of the stored path is the prefab's own root, whose place the prefix
        // takes. Prefix {0, 3} and path {0, 1, 2} give {0, 3, 1, 2}. With nested prefabs this
        // happens once per level, and Finalize recomputes the preorder index.
        p.insert(p.end(), v.path.begin() + 1, v.path.end());
        v.path = std::move(p);
      }
    };
    ForEachValue(node, fn);
  }

  // One step of a path: a child by name (it must be the only child of that name) or by "#index".
  static TemplateNode* Step(std::vector<TemplateNode>& nodes, const std::string& seg, const std::string& where,
                            uint32_t& index, std::string& reason, const std::string& full) {
    reason.clear();
    // A "#" followed by digits is read as an index, even if a child has that very name.
    if (seg.size() > 1 && seg[0] == '#' && seg.find_first_not_of("0123456789", 1) == std::string::npos) {
      // More than nine digits become SIZE_MAX without conversion, so stoul cannot overflow and the
      // bounds check below rejects the index.
      size_t i = seg.size() > 10 ? SIZE_MAX : std::stoul(seg.substr(1));
      if (i >= nodes.size()) {
        reason = "no object at '" + full + "' (" + where + " has " + std::to_string(nodes.size()) +
                 (nodes.size() == 1 ? " child)" : " children)");
        return nullptr;
      }
      index = static_cast<uint32_t>(i);
      return &nodes[i];
    }
    TemplateNode* found = nullptr;
    int count = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].name == seg) {
        // The first match is kept, but counting goes on so that the ambiguity message can give the
        // number of children with that name.
        if (!found) {
          found = &nodes[i];
          index = static_cast<uint32_t>(i);
        }
        ++count;
      }
    if (count == 0) {
      reason = "no object at '" + full + "' (" + where + (where == "the scene" ? " has no root object '" : " has no child '") +
               seg + "')";
      return nullptr;
    }
    if (count > 1) {
      reason = "path '" + full + "' is ambiguous: " + where + " has " + std::to_string(count) +
               " children named '" + seg + "' (write #INDEX for one of them)";
      return nullptr;
    }
    return found;
  }

  static std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> segs;
    size_t start = 0;
    // Empty segments are kept: "a//b" gives "a", "" and "b". An empty path would give one empty
    // segment, so the callers deal with that case beforehand.
    while (true) {
      size_t slash = path.find('/', start);
      segs.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return segs;
  }

  // The node that segments [first, end) of `full` name below `from` (none: `from` itself), described
  // as `where` in faults; the child indices are appended to `indices`.
  // A path that fails inside a prefab instance that could not be loaded leaves `reason` empty: the
  // instance's own fault says it all.
  TemplateNode* Descend(TemplateNode* from, const std::vector<std::string>& segs, size_t first,
                        std::string where, const std::string& full, std::vector<uint32_t>* indices,
                        std::string& reason) const {
    TemplateNode* node = from;
    for (size_t k = first; k < segs.size(); ++k) {
      uint32_t index = 0;
      node = Step(node->children, segs[k], where, index, reason, full);
      if (!node) {
        // The failed step has added no index, so `indices` still names the node whose children
        // were searched. Overrides pass no indices and therefore keep the reason.
        if (indices && broken_.count(*indices)) reason.clear();
        return nullptr;
      }
      if (indices) indices->push_back(index);
      // Rebuilds the path walked so far, so that a failure in the next step names the right
      // parent: 'a/b' has no child 'c'.
      std::string sofar;
      for (size_t m = 0; m <= k; ++m) sofar += (m ? "/" : "") + segs[m];
      where = "'" + sofar + "'";
    }
    return node;
  }

  TemplateNode* FindBelow(TemplateNode& root, const std::string& path, std::string& reason) {
    if (path.empty()) return &root;
    return Descend(&root, Split(path), 0, "the prefab's root", path, nullptr, reason);
  }

  // The node a document path names, from the top of the template.
  TemplateNode* FindFromTop(Template& t, const std::string& path, std::vector<uint32_t>& indices,
                                   std::string& reason) {
    indices.clear();
    // In an object template paths start below the root, which has no segment of its own:
    // "arm/hand" begins with a child of the root, and the indices begin with 0. In a scene the
    // first segment picks a root.
    if (!t.isScene_) {
      indices.push_back(0);
      if (path.empty()) return &t.roots_[0];
      return Descend(&t.roots_[0], Split(path), 0, "the root object", path, &indices, reason);
    }
    if (path.empty()) {
      reason = "a path in a scene starts with a root object's name";
      return nullptr;
    }
    std::vector<std::string> segs = Split(path);
    uint32_t index = 0;
    TemplateNode* root = Step(t.roots_, segs[0], "the scene", index, reason, path);
    if (!root) return nullptr;
    indices.push_back(index);
    return Descend(root, segs, 1, "'" + segs[0] + "'", path, &indices, reason);
  }

  void ResolveRefs(Template& t) {
    auto fn = [&](DocValue& v, const TypeInfo* type) {
      // References copied from a prefab were resolved when that prefab was compiled, and Rebase
      // has already adjusted their paths.
      if (!v.pending) return;
      DocValue::PendingRef& p = *v.pending;
      std::string reason;
      // Fills v.path with the child indices as it descends, and Finalize follows them later.
      TemplateNode* node = FindFromTop(t, p.path, v.path, reason);
      if (!node) {
        if (!reason.empty()) Fault(p.pointer + "/ref", reason);
        return;
      }
      if (broken_.count(v.path)) return;  // the target's content is unknown
      if (v.kind == DocValue::Kind::ComponentRef) {
        std::string target = Demangle(type->targetType);
        int found = -1;
        if (p.hasComponent) {
          const ComponentType* named = TypeRegistry::Get().FindComponent(p.component);
          if (!named) {
            Fault(p.pointer + "/component", "unknown component type '" + p.component + "'");
            return;
          }
          // A named component is matched by its exact type name, and the first one counts. It must
          // still fit the field's type, which is tested next.
          for (size_t i = 0; i < node->components.size() && found < 0; ++i)
            if (node->components[i].type->name == p.component) found = static_cast<int>(i);
          if (found < 0) {
            Fault(p.pointer + "/component", ObjectAt(p.path) + " has no " + p.component + " component");
            return;
          }
          if (!Accepts(type, node->components[found].type)) {
            Fault(p.pointer + "/component", p.component + " is not a " + target);
            return;
          }
        } else {
          // Without a name, the first component that the field's type accepts is taken, so
          // component order decides when several would fit.
          for (size_t i = 0; i < node->components.size() && found < 0; ++i)
            if (Accepts(type, node->components[i].type)) found = static_cast<int>(i);
          if (found < 0) {
            Fault(p.pointer + "/ref", ObjectAt(p.path) + " has no " + target + " component");
            return;
          }
        }
        // An index into the template's component list, which CreateObjects follows when it
        // attaches the live components.
        v.component = found;
      }
      // Marks the reference as resolved. It has to come at the end because `p` refers to the
      // object released here.
      v.pending.reset();
    };
    for (auto& root : t.roots_) ForEachValue(root, fn);
  }

  // The preorder, and every reference's preorder index.
  static void Finalize(Template& t) {
    std::unordered_map<const TemplateNode*, uint32_t> index;
    auto visit = [&](auto& self, const TemplateNode& n, int parent) -> void {
      // A node's number is the count of nodes before it. For a root with children A and B, where A
      // has a child C, the order is root 0, A 1, C 2, B 3, with parents -1, 0, 1, 0. A parent thus
      // comes before its children, as CreateObjects needs.
      int me = static_cast<int>(t.order_.size());
      index[&n] = static_cast<uint32_t>(me);
      t.order_.push_back({&n, parent});
      for (auto& c : n.children) self(self, c, me);
    };
    for (auto& r : t.roots_) visit(visit, r, -1);
    auto fn = [&](DocValue& v, const TypeInfo*) {
      if (v.kind != DocValue::Kind::ObjectRef && v.kind != DocValue::Kind::ComponentRef) return;
      // Follows the child indices down from the root to the node, then takes its preorder number.
      // Null references have neither reference kind and were skipped above.
      const TemplateNode* n = &t.roots_[v.path[0]];
      for (size_t i = 1; i < v.path.size(); ++i) n = &n->children[v.path[i]];
      v.target = index[n];
    };
    for (auto& root : t.roots_) ForEachValue(root, fn);
  }

  std::string file_;
  DocumentResolver& resolver_;
  std::vector<std::string>& faults_;
  size_t start_;
  bool inAsset_ = false;
  std::set<std::vector<uint32_t>> broken_;  // paths of prefab instances that could not be loaded
};

std::shared_ptr<const Template> CompileTemplate(const ParsedDocument& d, const std::string& name,
                                                const std::string& file, DocumentResolver& resolver,
                                                std::vector<std::string>& faults) {
  // A new compiler for each call keeps the fault count and the list of broken instances from
  // carrying over between documents.
  return TemplateCompiler(file, resolver, faults).CompileTemplate(d.json, name);
}

std::shared_ptr<DataAsset> CompileAsset(const ParsedDocument& d, const std::string& file,
                                        DocumentResolver& resolver, std::vector<std::string>& faults) {
  return TemplateCompiler(file, resolver, faults).CompileAsset(d.json);
}

// ---------------------------------------------------------------------------------------------
// Building

TemplateBuild::TemplateBuild(std::shared_ptr<const Template> tmpl, World& world, Scene* scene)
    : tmpl_(std::move(tmpl)), world_(world), scene_(scene) {
  // objects_[k] will be the live object for entry k of the template's order; the methods below
  // depend on this match.
  objects_.reserve(tmpl_->ObjectCount());
}

TemplateBuild::~TemplateBuild() {
  // A build given up before activation takes its half-made objects with it.
  if (!activated_) Abort();
}

size_t TemplateBuild::Total() const { return tmpl_->ObjectCount(); }

bool TemplateBuild::CreateObjects(size_t budget) {
  const auto& order = tmpl_->Order();
  // The budget counts objects, and `created_` survives the call, so work can be spread over
  // several calls. True means that the whole order has been created; a budget of 0 just reports
  // that.
  for (; created_ < order.size() && budget > 0; --budget) {
    const Template::Entry& e = order[created_];
    const TemplateNode& n = *e.node;
    GameObject* obj;
    if (e.parent < 0) {
      // Roots start suspended and stay so until Activate resumes them, which leaves time to apply
      // the fields in between.
      obj = world_.CreateSuspended(n.name, scene_);
    } else {
      GameObject* parent = objects_[e.parent].Get();
      if (!parent) return false;  // destroyed from outside; Intact() says so
      obj = world_.CreateObject(n.name, parent);
    }
    obj->SetTag(n.tag);
    if (n.layer != 0) obj->SetLayer(n.layer);
    obj->SetLocalPosition(n.position);
    obj->SetLocalEulerAngles(n.rotation);
    obj->SetLocalScale(n.scale);
    if (!n.active) obj->SetActive(false);
    for (const ComponentSpec& entry : n.components) {
      std::unique_ptr<Component> c = entry.type->create();
      // Done before the component is attached: without an owner SetEnabled records the flag and
      // does not call OnDisable.
      if (!entry.enabled) c->SetEnabled(false);
      obj->AddComponentInstance(std::move(c), entry.type->handlerBits);
    }
    objects_.emplace_back(obj);
    ++created_;
  }
  return created_ == order.size();
}

bool TemplateBuild::ApplyFields(size_t budget) {
  const auto& order = tmpl_->Order();
  // Call this after CreateObjects has returned true. A reference to an object not yet in
  // `objects_` is left unset, and the object holding it is not visited again.
  for (; applied_ < created_ && budget > 0; --budget, ++applied_) {
    GameObject* obj = objects_[applied_].Get();
    if (!obj) continue;
    const auto& specs = order[applied_].node->components;
    // The second bound covers a live object that has fewer components than its template.
    for (size_t i = 0; i < specs.size() && i < obj->Components().size(); ++i) {
      void* self = specs[i].type->self(obj->Components()[i].get());
      for (const FieldValue& f : specs[i].fields) ApplyValue(f.field->type, f.field->address(self), f.value, &objects_);
    }
  }
  if (applied_ < order.size()) return false;
  // Component hooks wait until the fields of the whole tree are in, so a hook can follow a
  // reference and find the other object loaded. The flag is set before the loop, so that a further
  // call does not run them again.
  if (!hooksRun_) {
    hooksRun_ = true;
    for (size_t k = 0; k < objects_.size(); ++k) {
      GameObject* obj = objects_[k].Get();
      if (!obj) continue;
      const auto& specs = order[k].node->components;
      for (size_t i = 0; i < specs.size() && i < obj->Components().size(); ++i)
        if (specs[i].type->fields->afterLoad) specs[i].type->fields->afterLoad(specs[i].type->self(obj->Components()[i].get()));
    }
  }
  return true;
}

std::vector<GameObject*> TemplateBuild::Roots() const {
  std::vector<GameObject*> roots;
  const auto& order = tmpl_->Order();
  // Goes by the objects made so far and not by the whole order, so Abort can use it on an
  // unfinished build.
  for (size_t k = 0; k < objects_.size(); ++k)
    if (order[k].parent < 0)
      if (GameObject* o = objects_[k].Get()) roots.push_back(o);
  return roots;
}

bool TemplateBuild::Intact() const {
  // Looks at the objects created so far; before the first one the result is true.
  for (auto& o : objects_)
    if (!o) return false;
  return true;
}

void TemplateBuild::Activate(GameObject* parent) {
  // Set before anything is resumed, so the destructor leaves the objects alone from here on.
  activated_ = true;
  // Holds references and not bare pointers, because resuming one root may run code that destroys
  // another.
  std::vector<Ref<GameObject>> roots;
  for (GameObject* r : Roots()) roots.emplace_back(r);
  // The parent is set while the root is still suspended, so it wakes in its final place. Further
  // roots are not attached to the parent.
  if (parent && !roots.empty()) roots[0]->SetParent(parent, false);
  for (auto& r : roots)
    if (GameObject* o = r.Get()) world_.Resume(o);
}

void TemplateBuild::Abort() {
  activated_ = true;  // nothing more to do for the destructor
  std::vector<GameObject*> roots = Roots();
  // Destroys the roots in the reverse of their creation order. Their descendants are not listed,
  // as Roots() returns parentless entries only.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) world_.DestroyImmediate(*it);
  objects_.clear();
}

GameObject* InstantiateTemplate(const Template& tmpl, GameObject* parent) {
  if (tmpl.IsScene()) {
    Log::Error(tmpl.File() + ": : a scene document cannot be instantiated as an object; load it as a scene");
    return nullptr;
  }
  // Without a parent the object goes into the current world and its active scene; with one, into
  // the parent's world and scene.
  World* world = parent ? &parent->GetWorld() : World::Current();
  if (!world) {
    Log::Error(tmpl.File() + ": : no world to instantiate into");
    return nullptr;
  }
  // Non-owning: the build ends before this call returns.
  std::shared_ptr<const Template> view(std::shared_ptr<const Template>(), &tmpl);
  TemplateBuild build(view, *world, parent ? parent->GetScene() : world->ActiveScene());
  // The unlimited budget finishes each stage in one call, so the results need no loop.
  build.CreateObjects(SIZE_MAX);
  build.ApplyFields(SIZE_MAX);
  std::vector<GameObject*> roots = build.Roots();
  // Activation may run code that destroys the new object. The reference notices this, and the
  // caller then gets null instead of a dangling pointer.
  Ref<GameObject> root(roots.empty() ? nullptr : roots[0]);
  build.Activate(parent);
  return root.Get();
}

}  // namespace sluice
