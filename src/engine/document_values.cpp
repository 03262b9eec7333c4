// Compiling field values: each JSON value checked against its field's type and converted to a DocValue,
// and the compiled value stored into a live object's field.

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/document_internal.h"
#include "engine/game_object.h"

namespace sluice {

namespace document_detail {

// Handles both typeid names and names that are already plain. Only text starting with a digit, or
// starting with N and ending in E, goes to the demangler, because a plain one-letter name such as
// "i" would otherwise be read as a code for int. "N6sluice6SpriteE" becomes "sluice::Sprite" and
// then "Sprite". A name the demangler rejects is returned as it came, and null or empty gives "?".
std::string Demangle(const char* name) {
  if (!name || !*name) return "?";
  bool mangled = (name[0] >= '0' && name[0] <= '9') || (name[0] == 'N' && name[std::strlen(name) - 1] == 'E');
  if (!mangled) return name;
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || !out) return name;
  std::string s = out;
  // __cxa_demangle allocates its result with malloc, so it has to be released with free, after the
  // copy into `s`.
  std::free(out);
  // Each prefix is erased wherever it occurs, so the arguments of a template type lose their
  // namespaces too.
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
      // Keeps a long text from flooding the fault line: above 24 bytes, the first 21 and three
      // dots remain, 24 in total.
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

}  // namespace document_detail

using namespace document_detail;

namespace {

std::string EnumNames(const EnumInfo& e) {
  std::string s;
  for (auto& entry : e.entries) {
    if (!s.empty()) s += ", ";
    s += entry.name;
  }
  return s;
}

// Writes exactly sizeof(I) bytes, so fields next to a small enum stay untouched. memcpy is used
// because the object at `addr` has the enum's own type, not I. An unsigned enum works as well,
// since the bits are what counts: 200 stored through int8_t is still the byte 0xC8.
template <class I>
void Store(void* addr, long long v) {
  I i = static_cast<I>(v);
  std::memcpy(addr, &i, sizeof(I));
}

}  // namespace

namespace document_detail {

// Does no type checking of its own: `v` must have been compiled by CompileValue against the same
// `t`, and `addr` must point to a live field of that type. Records and lists recurse with the same
// `objects`.
void ApplyValue(const TypeInfo* t, void* addr, const DocValue& v, const std::vector<Ref<GameObject>>* objects) {
  using K = DocValue::Kind;
  // A null reference or link leaves the field with whatever value it already had; it does not
  // clear it.
  if (v.kind == K::Null) return;
  switch (t->kind) {
    case FieldKind::Bool: *static_cast<bool*>(addr) = v.boolean; break;
    // The narrowing loses nothing for a compiled value, because CompileValue refuses integers
    // outside int's range.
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
      // `target` is an index into the preorder object list. With no list, or an index past its
      // end, the field keeps its value.
      if (objects && v.target < objects->size()) t->assignObject(addr, (*objects)[v.target].Get());
      break;
    case FieldKind::ComponentRef:
      if (objects && v.target < objects->size())
        if (GameObject* o = (*objects)[v.target].Get(); o && v.component >= 0 &&
                                                         static_cast<size_t>(v.component) < o->Components().size())
          t->assignComponent(addr, o->Components()[v.component].get());
      break;
    case FieldKind::AssetRef: t->assignAsset(addr, v.asset); break;
    case FieldKind::TemplateRef: t->assignTemplate(addr, v.tmpl); break;
    case FieldKind::Record:
      // Only fields named in the document are stored; the others keep what the record had.
      // afterLoad runs once they are all in place, and a nested record's hook runs before that of
      // the record around it.
      for (auto& f : v.fields) ApplyValue(f.field->type, f.field->address(addr), f.value, objects);
      if (t->record->afterLoad) t->record->afterLoad(addr);
      break;
    case FieldKind::List:
      // The resize comes first because listAt needs the elements to exist, and growing the list
      // later could move elements already written. An empty array leaves an empty list.
      t->listResize(addr, v.items.size());
      for (size_t i = 0; i < v.items.size(); ++i) ApplyValue(t->element, t->listAt(addr, i), v.items[i], objects);
      break;
  }
}

}  // namespace document_detail

// Supplies the type wording for fault messages. Lists recurse into their element, so a list of
// lists of int reads "List of List of int".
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

// Goes through the keys in document order and carries on after a bad one, so a single compile
// reports every faulty key. Only fields that compiled reach `out`; the caller learns of failures
// from the fault list, as nothing is returned.
void TemplateCompiler::CompileFields(const RecordInfo& rec, const std::string& typeName, const Json& obj,
                                     const std::string& ptr, std::vector<FieldValue>& out, bool* enabled) {
  if (!obj.is_object()) {
    Fault(ptr, "expected an object of " + typeName + " fields, got " + Describe(obj));
    return;
  }
  for (auto& [key, value] : obj.items()) {
    std::string kp = Ptr(ptr, key);
    // "enabled" is special only when the caller passes somewhere to put it. Nested records pass
    // null, and there the key is looked up like any other field.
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
    // The FieldInfo is kept by pointer and read again by ApplyValue, so the type's description has
    // to outlive the compiled value.
    fv.field = field;
    if (CompileValue(field->type, value, kp, fv.value, &field->range)) out.push_back(std::move(fv));
  }
}

// The result is false in every case, which lets callers record the fault and fail in one
// expression.
bool TemplateCompiler::Mistyped(const std::string& ptr, const std::string& expected, const Json& j) {
  Fault(ptr, "expected " + expected + ", got " + Describe(j));
  return false;
}

bool TemplateCompiler::Number(const Json& j, const std::string& ptr, double& out) {
  if (!j.is_number()) return Mistyped(ptr, "a number", j);
  out = j.get<double>();
  return true;
}

// `j` must already be known to be a number, since get<double> throws on other types. Both tests
// use the double, before any rounding to float.
bool TemplateCompiler::InRange(const Json& j, const std::string& ptr, bool asFloat, const FieldRange* range) {
  double v = j.get<double>();
  // Float's largest value is about 3.4e38, so 1e39 is refused here instead of overflowing in the
  // later cast. The negated comparison would also refuse a NaN.
  if (asFloat && !(std::fabs(v) <= std::numeric_limits<float>::max())) {
    Fault(ptr, j.dump() + " is out of range for float");
    return false;
  }
  if (range && !range->Contains(v)) {
    Fault(ptr, j.dump() + " is out of range (" + range->Describe() + ")");
    return false;
  }
  return true;
}

bool TemplateCompiler::Vector(const Json& v, const std::string& kp, Vec3& out, float z, const char* expected,
                              const FieldRange* range) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3) {
    Fault(kp, std::string(expected) + ", got " + Describe(v));
    return false;
  }
  // The third slot starts as `z`, so [1, 2] with z = 0 gives {1, 2, 0}, while a third element
  // overwrites it.
  float c[3] = {0, 0, z};
  bool ok = true;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) {
      Fault(Ptr(kp, i), "expected a number, got " + Describe(v[i]));
      ok = false;
    } else if (!InRange(v[i], Ptr(kp, i), true, range)) {
      ok = false;
    } else {
      c[i] = v[i].get<float>();
    }
  }
  // `out` changes only when every element passed; the loop above does not stop at the first bad
  // one, so each gets its own fault.
  if (ok) out = {c[0], c[1], c[2]};
  return ok;
}

// Returns false only after a fault is recorded for a kind handled below, and `out` may then be
// half filled, so callers must drop it. `range` reaches the numbers of vectors and list elements,
// but not records, whose fields carry their own.
bool TemplateCompiler::CompileValue(const TypeInfo* t, const Json& j, const std::string& ptr, DocValue& out,
                                    const FieldRange* range) {
  using K = DocValue::Kind;
  switch (t->kind) {
    case FieldKind::Bool:
      if (!j.is_boolean()) return Mistyped(ptr, "true or false", j);
      out.kind = K::Bool;
      out.boolean = j.get<bool>();
      return true;
    case FieldKind::Int: {
      long long v = 0;
      // The parser stores non-negative integers as unsigned, and is_number_integer is true for
      // those too, so this test must come first. Comparing before the cast matters:
      // 18446744073709551615 would turn into -1 as a long long and pass as an int.
      if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
          Fault(ptr, j.dump() + " is out of range for int");
          return false;
        }
        v = static_cast<long long>(u);
      } else if (j.is_number_integer()) {
        v = j.get<long long>();
      } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
                 std::fabs(j.get<double>()) < 4e9) {
        // Whole numbers written as floats count as integers: 2e3 gives 2000, while 2.5 is
        // mistyped. The 4e9 bound keeps the cast within long long; 3e9 gets through here and is
        // refused by the int check below.
        v = static_cast<long long>(j.get<double>());
      } else {
        return Mistyped(ptr, "an integer", j);
      }
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        Fault(ptr, j.dump() + " is out of range for int");
        return false;
      }
      if (!InRange(j, ptr, false, range)) return false;
      out.kind = K::Int;
      out.integer = v;
      return true;
    }
    case FieldKind::Float:
    case FieldKind::Double:
      // Number runs first because InRange needs a numeric value. Only Float is held to float's
      // limits.
      if (!Number(j, ptr, out.number) || !InRange(j, ptr, t->kind == FieldKind::Float, range)) return false;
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
      out.kind = K::Int;
      return true;
    }
    case FieldKind::Vec2:
      // Vector also accepts three elements, so the exact count is checked here.
      if (!j.is_array() || j.size() != 2) return Mistyped(ptr, "[x, y]", j);
      if (!Vector(j, ptr, out.vec, 0, "expected [x, y]", range)) return false;
      out.kind = K::Vec;
      return true;
    case FieldKind::Vec3:
      if (!Vector(j, ptr, out.vec, 0, "expected [x, y, z] or [x, y]", range)) return false;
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
      // Null is accepted without touching `out`; ApplyValue skips a value whose kind is Null.
      if (j.is_null()) return true;
      std::string name;
      if (!NamedLink(j, ptr, "asset", name)) return false;
      DocumentLink link = resolver_.ResolveAsset(name);
      if (!link.asset) {
        // Faults found inside the linked asset are passed on first, followed by one at the place
        // that links to it.
        AddFaults(link.faults);
        Fault(ptr + "/asset", link.reason);
        return false;
      }
      // This is the place where the asset's type is checked; ApplyValue hands it to assignAsset
      // without another test.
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
      // CompileFields returns nothing, so success is read from the fault count: any fault added in
      // between, however deeply nested, fails the record.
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
      // CompileValue stands on the left of && so that later items are still compiled, and their
      // faults reported, after one has failed.
      for (size_t i = 0; i < j.size(); ++i) ok = CompileValue(t->element, j[i], Ptr(ptr, i), out.items[i], range) && ok;
      return ok;
    }
  }
  return false;
}

bool TemplateCompiler::CompileColor(const Json& j, const std::string& ptr, Color& out) {
  const char* expected = "\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] (0..1)";
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    bool hex = s.size() == 7 || s.size() == 9;
    // The length test comes first, so s[0] exists. Checking every digit here means the stoi below
    // cannot throw.
    hex = hex && s[0] == '#' && s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex) {
      Fault(ptr, std::string("expected ") + expected + ", got " + Describe(j));
      return false;
    }
    auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
    // "#FF8000" gives {1, 0.502, 0, 1}: 0x80 is 128, and 128 / 255 is about 0.502. Seven
    // characters carry no alpha, so it becomes 1.
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return true;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return Mistyped(ptr, expected, j);
  // Preset to 1 so that a three-number color is opaque.
  float c[4] = {1, 1, 1, 1};
  bool ok = true;
  for (size_t i = 0; i < j.size(); ++i) {
    double d = 0;
    if (Number(j[i], Ptr(ptr, i), d) && InRange(j[i], Ptr(ptr, i), true, nullptr)) c[i] = static_cast<float>(d);
    else ok = false;
  }
  if (ok) out = {c[0], c[1], c[2], c[3]};
  return ok;
}

// Accepts an object holding `key` alone, with a string value. Callers deal with null beforehand,
// since here it would be a fault. `name` may be set even when another key makes the result false.
bool TemplateCompiler::NamedLink(const Json& j, const std::string& ptr, const char* key, std::string& name) {
  std::string expected = std::string("{\"") + key + "\": NAME} or null";
  if (!j.is_object() || !j.contains(key)) return Mistyped(ptr, expected, j);
  bool ok = true;
  for (auto& [k, v] : j.items()) {
    if (k == key) {
      if (v.is_string()) name = v.get<std::string>();
      else ok = Mistyped(Ptr(ptr, k), "a resource name", v);
    } else {
      // Dropping the last 8 characters removes " or null", leaving {"asset": NAME} for the
      // message.
      Fault(Ptr(ptr, k), "unknown key '" + k + "' in " + expected.substr(0, expected.size() - 8));
      ok = false;
    }
  }
  return ok;
}

// Checks only the form of the reference. The path is stored unresolved in a PendingRef, and the
// object index that ApplyValue reads is not set here.
bool TemplateCompiler::CompileRef(const TypeInfo* t, const Json& j, const std::string& ptr, DocValue& out) {
  bool component = t->kind == FieldKind::ComponentRef;
  if (j.is_null()) return true;
  std::string expected = component ? "{\"ref\": PATH, \"component\": TYPE} or null" : "{\"ref\": PATH} or null";
  if (!j.is_object() || !j.contains("ref")) return Mistyped(ptr, expected, j);
  // Assets are applied without an object list, so a path could never resolve. Null has already
  // been accepted above, and remains allowed in an asset.
  if (inAsset_) {
    Fault(ptr, "a data asset cannot refer to scene objects");
    return false;
  }
  auto pending = std::make_shared<DocValue::PendingRef>();
  // The pointer travels with the path so that a fault found when the path is resolved can still
  // name this place in the document.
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
        // Tells a reference without "component" apart from one that gives an empty name.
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
  if (!ok) return false;
  out.kind = component ? DocValue::Kind::ComponentRef : DocValue::Kind::ObjectRef;
  out.pending = std::move(pending);
  return true;
}

}  // namespace sluice
