#pragma once
// Shared internals of the document loader (document_parse.cpp, document_values.cpp,
// document_build.cpp); not for use outside those files.
//
// ParsedDocument holds the JSON tree that parsing produced. TemplateCompiler turns a parsed document
// into a Template or a data asset: document_build.cpp has the object tree, prefab instances and
// references, document_values.cpp the fields and values.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document.h"
#include "engine/json_value.h"

namespace sluice {

// Key order matters to us (components are an array, but faults and overrides follow the document).
using Json = nlohmann::ordered_json;

class ParsedDocument {
 public:
  Json json;
};

struct DocValue::PendingRef {
  std::string path;
  std::string component;
  bool hasComponent = false;
  std::string pointer;
};

namespace document_detail {

// One RFC 6901 reference token: "~" as "~0", "/" as "~1".
inline std::string Escape(std::string_view token) { return JsonPointerToken(token); }
// `base` extended by a key or an array index.
std::string Ptr(const std::string& base, std::string_view key);
std::string Ptr(const std::string& base, size_t index);
// A short description of a JSON value for faults: `string "abc"`, `number 4`, `an array of 2`.
std::string Describe(const Json& j);
// A type's readable name from its typeid name, without the namespaces.
std::string Demangle(const char* name);
// Stores a compiled value into the field at `addr`. `objects` are the built objects in preorder, for
// references (null for a data asset, which has none).
void ApplyValue(const TypeInfo* t, void* addr, const DocValue& v, const std::vector<Ref<GameObject>>* objects);

}  // namespace document_detail

// Compiles one document. Faults go to `faults` (appended); a compile that added any produces nothing.
class TemplateCompiler {
 public:
  TemplateCompiler(const std::string& file, DocumentResolver& resolver, std::vector<std::string>& faults)
      : file_(file), resolver_(resolver), faults_(faults), start_(faults.size()) {}

  std::shared_ptr<const Template> CompileTemplate(const Json& top, const std::string& name);
  std::shared_ptr<DataAsset> CompileAsset(const Json& top);

 private:
  bool Failed() const { return faults_.size() > start_; }
  void Fault(const std::string& pointer, const std::string& reason) {
    faults_.push_back(FaultLine(file_, pointer, reason));
  }
  void AddFaults(const std::vector<std::string>& more);

  // ---- objects (document_build.cpp) ----
  void CompileNode(const Json& j, const std::string& ptr, const std::vector<uint32_t>& path, TemplateNode& out);
  bool NodeKey(const std::string& key, const Json& v, const std::string& kp, TemplateNode& out);
  void CompileComponents(const Json& v, const std::string& kp, std::vector<ComponentSpec>& out);
  void Override(const Json& v, const std::string& kp, TemplateNode& node, const std::string& where);
  void OverrideChildren(const Json& v, const std::string& kp, TemplateNode& root);

  // ---- references (document_build.cpp) ----
  TemplateNode* Descend(TemplateNode* from, const std::vector<std::string>& segs, size_t first, std::string where,
                        const std::string& full, std::vector<uint32_t>* indices, std::string& reason) const;
  TemplateNode* FindBelow(TemplateNode& root, const std::string& path, std::string& reason);
  TemplateNode* FindFromTop(Template& t, const std::string& path, std::vector<uint32_t>& indices,
                            std::string& reason);
  void ResolveRefs(Template& t);
  static void Finalize(Template& t);

  // ---- fields and values (document_values.cpp) ----
  void CompileFields(const RecordInfo& rec, const std::string& typeName, const Json& obj, const std::string& ptr,
                     std::vector<FieldValue>& out, bool* enabled);
  // `range`: the field's declared range, for the numbers of the value (null: none).
  bool CompileValue(const TypeInfo* t, const Json& j, const std::string& ptr, DocValue& out,
                    const FieldRange* range = nullptr);
  bool Mistyped(const std::string& ptr, const std::string& expected, const Json& j);
  bool Number(const Json& j, const std::string& ptr, double& out);
  // Whether the number `j` fits float's range (when `asFloat`) and `range` (when given); a fault if not.
  bool InRange(const Json& j, const std::string& ptr, bool asFloat, const FieldRange* range);
  // [x, y] (z from `z`) or [x, y, z], each number within float's range and `range`.
  bool Vector(const Json& v, const std::string& kp, Vec3& out, float z, const char* expected,
              const FieldRange* range = nullptr);
  bool CompileColor(const Json& j, const std::string& ptr, Color& out);
  // {"<key>": "name"}
  bool NamedLink(const Json& j, const std::string& ptr, const char* key, std::string& name);
  bool CompileRef(const TypeInfo* t, const Json& j, const std::string& ptr, DocValue& out);

  std::string file_;
  DocumentResolver& resolver_;
  std::vector<std::string>& faults_;
  size_t start_;
  bool inAsset_ = false;
  std::set<std::vector<uint32_t>> broken_;  // paths of prefab instances that could not be loaded
};

}  // namespace sluice
