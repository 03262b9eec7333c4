// Compiling the object tree of a document (objects, prefab instances and their overrides, references
// inside the document) into a Template, and building live objects from a Template.

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/document_internal.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

using namespace document_detail;

namespace {

// The numbers an object's transform keys accept.
const FieldRange kPositionRange{-kWorldExtent, kWorldExtent};
const FieldRange kRotationRange{-kMaxRotationDegrees, kMaxRotationDegrees};
const FieldRange kScaleRange{-kMaxScale, kMaxScale};

// Levels of objects below and including `node`.
size_t DepthOf(const TemplateNode& node) {
  // A node without children counts as 1, and a root whose child has a child of its own counts as
  // 3. CompileNode uses the result to check a whole prefab against the depth limit before copying
  // it.
  size_t below = 0;
  for (auto& child : node.children) below = std::max(below, DepthOf(child));
  return below + 1;
}

std::string Quote(const std::string& path) { return path.empty() ? "the root object" : "'" + path + "'"; }
std::string ObjectAt(const std::string& path) { return path.empty() ? "the root object" : "object '" + path + "'"; }

// Whether a component reference field of type `field` may point at a component of `type`. Answered
// with a detached instance of the type (nothing runs on it); remembered per pair.
bool Accepts(const TypeInfo* field, const ComponentType* type) {
  // The memo is shared by all callers, so the lock covers both lookup and insertion. It is also
  // held while the probe is created and tested, so neither step may call back into Accepts:
  // std::mutex is not recursive.
  static std::mutex mutex;
  static std::map<std::pair<const TypeInfo*, const ComponentType*>, bool> memo;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(field, type);
  if (auto it = memo.find(key); it != memo.end()) return it->second;
  std::unique_ptr<Component> probe = type->create();
  // A field type without an acceptsComponent test accepts nothing.
  bool ok = field->acceptsComponent && field->acceptsComponent(probe.get());
  memo.emplace(key, ok);
  return ok;
}

// Visits a value before the values nested in it. Along with each value, fn gets its declared type:
// the field's type inside a record, the element type inside a list. ResolveRefs depends on that to
// know what a component reference may point at.
template <class Fn>
void ForEachValue(DocValue& v, const TypeInfo* type, Fn& fn) {
  fn(v, type);
  if (v.kind == DocValue::Kind::Record)
    for (auto& f : v.fields) ForEachValue(f.value, f.field->type, fn);
  else if (v.kind == DocValue::Kind::List)
    for (auto& item : v.items) ForEachValue(item, type->element, fn);
}

// Walks the field values of a node's components first, then those of its children, recursively.
// Names, transforms and other node keys are not visited.
template <class Fn>
void ForEachValue(TemplateNode& node, Fn& fn) {
  for (auto& entry : node.components)
    for (auto& f : entry.fields) ForEachValue(f.value, f.field->type, fn);
  for (auto& child : node.children) ForEachValue(child, fn);
}

// Later values win; two records merge field by field (lists and everything else are replaced).
void MergeFields(std::vector<FieldValue>& base, std::vector<FieldValue>&& over) {
  // Fields are matched by descriptor pointer. With base {a: 1, r: {x: 1, y: 2}} and over {r: {y:
  // 5}}, the result is {a: 1, r: {x: 1, y: 5}}. A field the base lacks is appended at the end.
  for (auto& o : over) {
    auto it = std::find_if(base.begin(), base.end(), [&](const FieldValue& b) { return b.field == o.field; });
    if (it == base.end()) base.push_back(std::move(o));
    else if (it->value.kind == DocValue::Kind::Record && o.value.kind == DocValue::Kind::Record)
      MergeFields(it->value.fields, std::move(o.value.fields));
    else it->value = std::move(o.value);
  }
}

// Prefixes the (already resolved) references of a prefab's copy with the instance's own path.
void Rebase(TemplateNode& node, const std::vector<uint32_t>& prefix) {
  // A path inside the prefab starts with 0, the prefab's own root, so that first index is dropped
  // and the instance's path takes its place. For an instance at {2, 1}, the path {0, 3} becomes
  // {2, 1, 3}. The preorder index in `target` is not adjusted here; Finalize computes it anew for
  // the whole template.
  auto fn = [&](DocValue& v, const TypeInfo*) {
    if ((v.kind == DocValue::Kind::ObjectRef || v.kind == DocValue::Kind::ComponentRef) && !v.pending) {
      std::vector<uint32_t> p = prefix;
      p.insert(p.end(), v.path.begin() + 1, v.path.end());
      v.path = std::move(p);
    }
  };
  ForEachValue(node, fn);
}

// One step of a path: a child by name (it must be the only child of that name) or by "#index".
TemplateNode* Step(std::vector<TemplateNode>& nodes, const std::string& seg, const std::string& where,
                   uint32_t& index, std::string& reason, const std::string& full) {
  reason.clear();
  // Only '#' followed by nothing but digits is an index: "#3" is one, while "#" and "#3a" are
  // looked up as names. An object actually named "#3" can therefore be reached only by its index.
  if (seg.size() > 1 && seg[0] == '#' && seg.find_first_not_of("0123456789", 1) == std::string::npos) {
    // Ten or more digits count as out of range without being parsed, because std::stoul throws on
    // numbers it cannot hold. The nine digits that remain possible also fit the uint32_t index.
    size_t i = seg.size() > 10 ? SIZE_MAX : std::stoul(seg.substr(1));
    if (i >= nodes.size()) {
      reason = "no object at '" + full + "' (" + where + " has " + std::to_string(nodes.size()) +
               (nodes.size() == 1 ? " child)" : " children)");
      return nullptr;
    }
    index = static_cast<uint32_t>(i);
    return &nodes[i];
  }
  // The scan goes on after the first match so that an ambiguity fault can give the number of
  // children sharing the name.
  TemplateNode* found = nullptr;
  int count = 0;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == seg) {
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

// Empty segments are kept: "a/b" gives {"a", "b"}, "a/" gives {"a", ""} and an empty path gives
// {""}. Callers that give the empty path a meaning must test for it before splitting. Since every
// slash splits, an object with a slash in its name can be reached only by "#index".
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> segs;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    segs.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return segs;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Compiling

std::shared_ptr<const Template> TemplateCompiler::CompileTemplate(const Json& top, const std::string& name) {
  // Works in three passes: CompileNode builds the tree and leaves the document's own references
  // pending, ResolveRefs turns them into index paths, and Finalize numbers the objects. References
  // wait for the second pass because they may name objects that come later in the document.
  auto t = std::make_shared<Template>();
  t->name_ = name;
  t->file_ = file_;
  // The default scene name is the last part of the template name without its extension:
  // "levels/cave.json" gives "cave". A "scene" key in the document replaces it.
  size_t slash = name.find_last_of('/');
  t->sceneName_ = slash == std::string::npos ? name : name.substr(slash + 1);
  if (t->sceneName_.size() > 5 && t->sceneName_.ends_with(".json"))
    t->sceneName_.resize(t->sceneName_.size() - 5);
  if (!top.is_object()) {
    Fault("", "expected an object at the top level, got " + Describe(top));
    return nullptr;
  }
  // Either key alone makes the document a scene. Without both, the top level is itself the single
  // root object.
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
        // A root is added for each array entry, even one that turns out to be faulty, so the index
        // in the path {i} stays equal to the position in roots_.
        for (size_t i = 0; i < value.size(); ++i) {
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
  // Finalize must not run after a fault: it follows the index path of every reference without
  // checks, and an unresolved reference may have an empty or partial path.
  if (Failed()) return nullptr;
  Finalize(*t);
  return t;
}

std::shared_ptr<DataAsset> TemplateCompiler::CompileAsset(const Json& top) {
  inAsset_ = true;
  if (!top.is_object()) {
    Fault("", "expected an object at the top level, got " + Describe(top));
    return nullptr;
  }
  const AssetType* type = nullptr;
  const Json* fields = nullptr;
  for (auto& [key, value] : top.items()) {
    std::string kp = Ptr("", key);
    if (key == "dataAsset") {
      if (!value.is_string()) Fault(kp, "expected a data asset type name, got " + Describe(value));
      else if (!(type = TypeRegistry::Get().FindAsset(value.get<std::string>())))
        Fault(kp, "unknown data asset type '" + value.get<std::string>() + "'");
    } else if (key == "fields") {
      // Only remembered here. Compiling the fields needs the asset type's field table, so it waits
      // until all keys have been read.
      fields = &value;
    } else {
      Fault(kp, "unknown key '" + key + "' (a data asset has \"dataAsset\" and \"fields\")");
    }
  }
  if (!type) return nullptr;
  std::vector<FieldValue> values;
  if (fields) CompileFields(*type->fields, type->name, *fields, "/fields", values, nullptr);
  if (Failed()) return nullptr;
  std::shared_ptr<DataAsset> asset = type->create();
  void* self = type->self(asset.get());
  // No object list is passed, since a data asset is built without any scene objects. The afterLoad
  // hook runs below once every value is in place.
  for (auto& f : values) ApplyValue(f.field->type, f.field->address(self), f.value, nullptr);
  if (type->fields->afterLoad) type->fields->afterLoad(self);
  return asset;
}

// Skips faults that are already listed, so a broken prefab used by several objects reports its own
// faults once.
void TemplateCompiler::AddFaults(const std::vector<std::string>& more) {
  for (auto& f : more)
    if (std::find(faults_.begin(), faults_.end(), f) == faults_.end()) faults_.push_back(f);
}

// Fills `out` in layers: a copy of the prefab if there is one, then this object's own keys on top,
// then its own children. `path` holds the child indices from the top of the template down to this
// object, so its length is also the object's level.
void TemplateCompiler::CompileNode(const Json& j, const std::string& ptr, const std::vector<uint32_t>& path,
                                   TemplateNode& out) {
  if (!j.is_object()) {
    Fault(ptr, "expected an object (a scene object), got " + Describe(j));
    return;
  }
  const std::string tooDeep = "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels";
  if (path.size() > kMaxObjectDepth) {
    Fault(ptr, tooDeep);
    // A path in broken_ marks an object whose content is unknown. ResolveRefs and Descend consult
    // the set to avoid reporting follow-up faults about things that could not be loaded.
    broken_.insert(path);
    return;
  }
  bool instance = false;
  if (auto it = j.find("prefab"); it != j.end()) {
    std::string kp = Ptr(ptr, "prefab");
    if (!it->is_string()) {
      Fault(kp, "expected a template name, got " + Describe(*it));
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
        // The instance's root takes the level of this object, hence the minus one. An instance at
        // path {0, 2} is on level 2, and a prefab of depth 3 placed there reaches level 1 + 3 = 4.
        broken_.insert(path);
      } else if (path.size() - 1 + DepthOf(link.tmpl->Roots()[0]) > kMaxObjectDepth) {
        Fault(kp, tooDeep + " (with the objects of '" + name + "')");
        broken_.insert(path);
      } else {
        // This is a deep copy, so overrides change this instance and leave the shared prefab
        // template alone. Rebase has to run before any key of this object is compiled, while all
        // references in `out` still come from the prefab.
        out = link.tmpl->Roots()[0];
        Rebase(out, path);
        instance = true;
      }
    }
  }
  // Differs from `instance` when the prefab could not be used. Overrides are then skipped without
  // a further fault, because there is nothing to apply them to and the prefab's fault has been
  // reported.
  bool hasPrefab = j.contains("prefab");
  for (auto& [key, value] : j.items()) {
    std::string kp = Ptr(ptr, key);
    if (key == "prefab" || key == "children") continue;
    if (NodeKey(key, value, kp, out)) continue;
    if (key == "components") {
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
  // Own children are added after the key loop, so the paths in "overrideChildren" see just the
  // objects that came with the prefab, whatever the order of the keys.
  if (auto it = j.find("children"); it != j.end()) {
    std::string kp = Ptr(ptr, "children");
    if (!it->is_array()) {
      Fault(kp, "expected an array of objects, got " + Describe(*it));
      return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      std::vector<uint32_t> childPath = path;
      // Own children follow the prefab's children: if the prefab brought two, the first one listed
      // here gets index 2. Faulty children are pushed as well, which keeps the later indices
      // right.
      childPath.push_back(static_cast<uint32_t>(out.children.size()));
      TemplateNode child;
      CompileNode((*it)[i], Ptr(kp, i), childPath, child);
      out.children.push_back(std::move(child));
    }
  }
}

// The keys every object (and every object override) may set; false for any other key.
bool TemplateCompiler::NodeKey(const std::string& key, const Json& v, const std::string& kp, TemplateNode& out) {
  // A known key with a bad value records a fault and still returns true; otherwise the caller
  // would also report the key as unknown. The field in `out` keeps its earlier value in the scalar
  // cases.
  if (key == "name") {
    if (v.is_string()) out.name = v.get<std::string>();
    else Fault(kp, "expected a string, got " + Describe(v));
  } else if (key == "tag") {
    if (v.is_string()) out.tag = v.get<std::string>();
    else Fault(kp, "expected a string, got " + Describe(v));
  } else if (key == "layer") {
    if (v.is_number_integer()) {
      // Read as a wide integer and checked before narrowing, so a huge number is refused and not
      // wrapped into the valid range.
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
    Vector(v, kp, out.position, 0, "expected [x, y, z] or [x, y]", &kPositionRange);
  } else if (key == "rotation") {
    // A single number turns the object about z, so 90 means {0, 0, 90}.
    if (!v.is_number()) Vector(v, kp, out.rotation, 0, "expected degrees about z, or [x, y, z]", &kRotationRange);
    else if (InRange(v, kp, true, &kRotationRange)) out.rotation = {0, 0, v.get<float>()};
  } else if (key == "scale") {
    if (!v.is_number()) {
      Vector(v, kp, out.scale, 1, "expected a number, [x, y, z] or [x, y]", &kScaleRange);
    } else if (InRange(v, kp, true, &kScaleRange)) {
      // A single number scales all three axes alike, so 2 means {2, 2, 2}.
      float s = v.get<float>();
      out.scale = {s, s, s};
    }
  } else {
    return false;
  }
  return true;
}

void TemplateCompiler::CompileComponents(const Json& v, const std::string& kp, std::vector<ComponentSpec>& out) {
  if (!v.is_array()) {
    Fault(kp, "expected an array of components, got " + Describe(v));
    return;
  }
  // `out` may already hold the prefab's components, and they count towards the limit. Compilation
  // goes on after this fault so that faults in the entries themselves are reported too.
  if (out.size() + v.size() > kMaxComponentsPerObject) {
    Fault(kp, std::to_string(out.size() + v.size()) + " components on one object (at most " +
                  std::to_string(kMaxComponentsPerObject) + ")");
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
      // The single key is the type name and its value holds the fields. An object with two keys is
      // refused, so each component needs an array entry of its own.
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
    // CompileFields gets the address of the enabled flag because that flag is stored on the spec
    // and not among the field values. The plain string form keeps the spec's defaults.
    if (fields) CompileFields(*type->fields, type->name, *fields, tp, entry.fields, &entry.enabled);
    out.push_back(std::move(entry));
  }
}

// {"ComponentType": {fields}} applied to the components of `node` (a prefab's object).
void TemplateCompiler::Override(const Json& v, const std::string& kp, TemplateNode& node,
                                const std::string& where) {
  if (!v.is_object()) {
    Fault(kp, "expected {\"ComponentType\": {fields}}, got " + Describe(v));
    return;
  }
  for (auto& item : v.items()) {
    // Named, not a structured binding: clang 14 cannot capture one in the lambda below.
    const std::string& typeName = item.key();
    const Json& fields = item.value();
    std::string tp = Ptr(kp, typeName);
    // The first component of the named type is the one changed. If the object has two of the same
    // type, the second cannot be reached this way.
    auto it = std::find_if(node.components.begin(), node.components.end(),
                           [&](const ComponentSpec& s) { return s.type->name == typeName; });
    if (it == node.components.end()) {
      // Tells a misspelled type name from a real type that this object does not have.
      if (!TypeRegistry::Get().FindComponent(typeName)) Fault(tp, "unknown component type '" + typeName + "'");
      else Fault(tp, where + " has no " + typeName + " component");
      continue;
    }
    std::vector<FieldValue> values;
    // Starts from the prefab's flag, so an override that does not mention it leaves it unchanged.
    bool enabled = it->enabled;
    CompileFields(*it->type->fields, typeName, fields, tp, values, &enabled);
    it->enabled = enabled;
    // Merging keeps the prefab's values for fields the override leaves out, including those inside
    // nested records.
    MergeFields(it->fields, std::move(values));
  }
}

// {"path/inside/the/prefab": {object keys, "override": {...}, "components": [...]}}
void TemplateCompiler::OverrideChildren(const Json& v, const std::string& kp, TemplateNode& root) {
  if (!v.is_object()) {
    Fault(kp, "expected {\"path\": {changes}}, got " + Describe(v));
    return;
  }
  for (auto& [path, changes] : v.items()) {
    std::string pp = Ptr(kp, path);
    std::string reason;
    // Looks up the path in the instance's copy as earlier entries have left it, so an object
    // renamed by one of them answers to its new name. An empty path selects the prefab's root.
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
      if (NodeKey(key, value, cp, *node)) continue;
      // Unlike "override", which edits components the object has, "components" appends new ones.
      // "children" is not accepted here, so a prefab's inner objects cannot be given additional
      // children.
      if (key == "override") Override(value, cp, *node, Quote(path));
      else if (key == "components") CompileComponents(value, cp, node->components);
      else Fault(cp, "unknown key '" + key + "' (an override changes object keys, \"override\" and \"components\")");
    }
  }
}

// The node that segments [first, end) of `full` name below `from` (none: `from` itself), described
// as `where` in faults; the child indices are appended to `indices`.
// A path that fails inside a prefab instance that could not be loaded leaves `reason` empty: the
// instance's own fault says it all.
TemplateNode* TemplateCompiler::Descend(TemplateNode* from, const std::vector<std::string>& segs, size_t first,
                                        std::string where, const std::string& full,
                                        std::vector<uint32_t>* indices, std::string& reason) const {
  TemplateNode* node = from;
  for (size_t k = first; k < segs.size(); ++k) {
    uint32_t index = 0;
    node = Step(node->children, segs[k], where, index, reason, full);
    if (!node) {
      // On failure `indices` ends at the object whose child was not found. If that object is a
      // broken instance, the missing child may just be part of what could not be loaded. FindBelow
      // passes no indices and so always keeps the reason.
      if (indices && broken_.count(*indices)) reason.clear();
      return nullptr;
    }
    if (indices) indices->push_back(index);
    // Rebuilds the path walked so far for the next fault's wording, starting at segment 0 even
    // when the walk began at `first`.
    std::string sofar;
    for (size_t m = 0; m <= k; ++m) sofar += (m ? "/" : "") + segs[m];
    where = "'" + sofar + "'";
  }
  return node;
}

TemplateNode* TemplateCompiler::FindBelow(TemplateNode& root, const std::string& path, std::string& reason) {
  if (path.empty()) return &root;
  return Descend(&root, Split(path), 0, "the prefab's root", path, nullptr, reason);
}

// The node a document path names, from the top of the template.
TemplateNode* TemplateCompiler::FindFromTop(Template& t, const std::string& path, std::vector<uint32_t>& indices,
                                            std::string& reason) {
  // On success `indices` holds the complete path from roots_ down. In an object template the root
  // is implicit: "a/b" gives {0, i, j}, and an empty path means the root itself. In a scene the
  // first segment must pick a root, so an empty path is a fault.
  indices.clear();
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

void TemplateCompiler::ResolveRefs(Template& t) {
  auto fn = [&](DocValue& v, const TypeInfo* type) {
    // References copied from a prefab were resolved when that prefab was compiled and then moved
    // by Rebase, so they are passed over here.
    if (!v.pending) return;
    DocValue::PendingRef& p = *v.pending;
    std::string reason;
    // Writes the index path straight into the value.
    TemplateNode* node = FindFromTop(t, p.path, v.path, reason);
    if (!node) {
      // An empty reason means the path ends in a prefab instance that already has a fault of its
      // own.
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
        // Takes the first component with the given type name, then checks separately that the
        // field accepts it, so a missing component and an unsuitable one get different faults.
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
        // With no component named, the first one the field accepts is taken. For components [A, B,
        // B] and a field that accepts only B, the result is index 1.
        for (size_t i = 0; i < node->components.size() && found < 0; ++i)
          if (Accepts(type, node->components[i].type)) found = static_cast<int>(i);
        if (found < 0) {
          Fault(p.pointer + "/ref", ObjectAt(p.path) + " has no " + target + " component");
          return;
        }
      }
      v.component = found;
    }
    // Must stay last, because `p` refers to the data released here.
    v.pending.reset();
  };
  for (auto& root : t.roots_) ForEachValue(root, fn);
}

// The preorder, and every reference's preorder index.
void TemplateCompiler::Finalize(Template& t) {
  // Keyed by node address, and order_ keeps such addresses as well. The node tree must therefore
  // not be changed or copied over after this point.
  std::unordered_map<const TemplateNode*, uint32_t> index;
  auto visit = [&](auto& self, const TemplateNode& n, int parent) -> void {
    // A parent is numbered before its children. A root with children a and b, where a has a child
    // c, gives root 0, a 1, c 2, b 3 with parents -1, 0, 1, 0. CreateObjects depends on this when
    // it looks up the parent of a new object.
    int me = static_cast<int>(t.order_.size());
    index[&n] = static_cast<uint32_t>(me);
    t.order_.push_back({&n, parent});
    for (auto& c : n.children) self(self, c, me);
  };
  for (auto& r : t.roots_) visit(visit, r, -1);
  auto fn = [&](DocValue& v, const TypeInfo*) {
    if (v.kind != DocValue::Kind::ObjectRef && v.kind != DocValue::Kind::ComponentRef) return;
    const TemplateNode* n = &t.roots_[v.path[0]];
    for (size_t i = 1; i < v.path.size(); ++i) n = &n->children[v.path[i]];
    // The number doubles as the position in TemplateBuild's objects_, which is filled in the same
    // order.
    v.target = index[n];
  };
  for (auto& root : t.roots_) ForEachValue(root, fn);
}

std::shared_ptr<const Template> CompileTemplate(const ParsedDocument& d, const std::string& name,
                                                const std::string& file, DocumentResolver& resolver,
                                                std::vector<std::string>& faults) {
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
  objects_.reserve(tmpl_->ObjectCount());
}

TemplateBuild::~TemplateBuild() {
  // A build dropped before Activate removes the objects it created.
  if (!activated_) Abort();
}

size_t TemplateBuild::Total() const { return tmpl_->ObjectCount(); }

// Creates at most `budget` objects and continues from created_ on the next call, so the work can
// be spread out. Returns true once all objects exist. Run it to completion before ApplyFields: a
// reference may point to an object later in the order.
bool TemplateBuild::CreateObjects(size_t budget) {
  const auto& order = tmpl_->Order();
  for (; created_ < order.size() && budget > 0; --budget) {
    const Template::Entry& e = order[created_];
    const TemplateNode& n = *e.node;
    GameObject* obj;
    if (e.parent < 0) {
      // Roots start suspended and stay so until Activate resumes them, after the fields have been
      // filled in.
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
      // Done before the component is attached, so the object never holds it in an enabled state
      // first.
      if (!entry.enabled) c->SetEnabled(false);
      obj->AddComponentInstance(std::move(c), entry.type->handlerBits);
    }
    // Appended in template order, which keeps objects_[k] matched to order[k]. Parent lookup,
    // references and Roots rely on that.
    objects_.emplace_back(obj);
    ++created_;
  }
  return created_ == order.size();
}

bool TemplateBuild::ApplyFields(size_t budget) {
  const auto& order = tmpl_->Order();
  for (; applied_ < created_ && budget > 0; --budget, ++applied_) {
    GameObject* obj = objects_[applied_].Get();
    // An object destroyed in the meantime is skipped, but it still uses up budget and advances
    // applied_.
    if (!obj) continue;
    const auto& authored = order[applied_].node->components;
    // Live components are matched to the template by position, which works because CreateObjects
    // attached them in that order. The second bound covers an object that now has fewer
    // components.
    for (size_t i = 0; i < authored.size() && i < obj->Components().size(); ++i) {
      void* self = authored[i].type->self(obj->Components()[i].get());
      for (const FieldValue& f : authored[i].fields) ApplyValue(f.field->type, f.field->address(self), f.value, &objects_);
    }
  }
  if (applied_ < order.size()) return false;
  // The hooks get a pass of their own after the fields of all objects are set, so a hook that
  // follows a reference finds the other object filled in. This pass ignores the budget, and the
  // flag keeps a repeated call from running the hooks twice.
  if (!hooksRun_) {
    hooksRun_ = true;
    for (size_t k = 0; k < objects_.size(); ++k) {
      GameObject* obj = objects_[k].Get();
      if (!obj) continue;
      const auto& authored = order[k].node->components;
      for (size_t i = 0; i < authored.size() && i < obj->Components().size(); ++i)
        if (authored[i].type->fields->afterLoad) authored[i].type->fields->afterLoad(authored[i].type->self(obj->Components()[i].get()));
    }
  }
  return true;
}

std::vector<GameObject*> TemplateBuild::Roots() const {
  std::vector<GameObject*> roots;
  const auto& order = tmpl_->Order();
  // Loops over objects_ and not the template's order, so it also works on a partial build.
  // Destroyed roots are left out.
  for (size_t k = 0; k < objects_.size(); ++k)
    if (order[k].parent < 0)
      if (GameObject* o = objects_[k].Get()) roots.push_back(o);
  return roots;
}

bool TemplateBuild::Intact() const {
  // Covers the objects created so far, so it is also true before the first one exists.
  for (auto& o : objects_)
    if (!o) return false;
  return true;
}

void TemplateBuild::Activate(GameObject* parent) {
  activated_ = true;
  // Held as Ref because resuming one root may destroy another; the check in the loop then skips
  // it.
  std::vector<Ref<GameObject>> roots;
  for (GameObject* r : Roots()) roots.emplace_back(r);
  // Attached before Resume, so the object is already in its place when it comes alive. Only the
  // first root is moved under the parent.
  if (parent && !roots.empty()) roots[0]->SetParent(parent, false);
  for (auto& r : roots)
    if (GameObject* o = r.Get()) world_.Resume(o);
}

void TemplateBuild::Abort() {
  activated_ = true;  // nothing more to do for the destructor
  std::vector<GameObject*> roots = Roots();
  // Roots go in reverse order of creation, the last one first.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) world_.DestroyImmediate(*it);
  objects_.clear();
}

GameObject* InstantiateTemplate(const Template& tmpl, GameObject* parent) {
  if (tmpl.IsScene()) {
    Log::Error(tmpl.File() + ": : a scene document cannot be instantiated as an object; load it as a scene");
    return nullptr;
  }
  // A given parent decides the world and the scene; the current world and its active scene are
  // used only without one.
  World* world = parent ? &parent->GetWorld() : World::Current();
  if (!world) {
    Log::Error(tmpl.File() + ": : no world to instantiate into");
    return nullptr;
  }
  // Non-owning: the build ends before this call returns.
  std::shared_ptr<const Template> view(std::shared_ptr<const Template>(), &tmpl);
  TemplateBuild build(view, *world, parent ? parent->GetScene() : world->ActiveScene());
  // An unlimited budget finishes each stage in a single call.
  build.CreateObjects(SIZE_MAX);
  build.ApplyFields(SIZE_MAX);
  std::vector<GameObject*> roots = build.Roots();
  // A Ref and not a plain pointer, because activation may destroy the object; the function then
  // returns null instead of a dangling pointer.
  Ref<GameObject> root(roots.empty() ? nullptr : roots[0]);
  build.Activate(parent);
  return root.Get();
}

}  // namespace sluice
