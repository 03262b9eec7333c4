#pragma once
// Documents: the JSON format of scenes, templates (prefabs, levels) and data assets, compiled into
// immutable, fully validated values. docs/assets.md describes the format; engine/assets.h is the
// library that finds documents by resource name, caches them and loads scenes.
//
// A template document is compiled once into a Template: the object tree with every prefab instance
// expanded, every field value converted to its C++ type's form, every reference inside the document
// resolved to an object (and component) of the tree, and every asset it names loaded. Instantiating a
// Template builds a fresh copy of that tree in a world; nothing is looked up by name at that point,
// so instantiation cannot fail.
//
// Faults are text lines `FILE: JSON-POINTER: reason` (RFC 6901 pointers; the empty pointer is the
// whole document). Compiling reports every fault it finds, not just the first, and produces nothing
// when there is any.
//
// Threads: ParseDocument may run on any thread. Everything else runs on the main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"

namespace sluice {

class Scene;
class World;
class Template;
struct FieldValue;

// An authored value in compiled form, typed by the field it will be stored into.
struct DocValue {
  enum class Kind : uint8_t {
    Null,       // leave the field as constructed (references: none)
    Bool, Int,  // Int also holds enum values
    Number, String, Vec, Color,
    ObjectRef, ComponentRef, Asset, Template,
    Record, List
  };
  Kind kind = Kind::Null;
  bool boolean = false;
  long long integer = 0;
  double number = 0;
  std::string text;
  Vec3 vec;  // Vec2 uses x and y
  sluice::Color color;
  // ObjectRef / ComponentRef: the target as child indices from the top of the template (the first
  // index picks the root), its index in the template's preorder, and for a component reference the
  // index of the component on the target object.
  std::vector<uint32_t> path;
  uint32_t target = 0;
  int component = -1;
  std::shared_ptr<DataAsset> asset;
  std::shared_ptr<const sluice::Template> tmpl;
  std::vector<FieldValue> fields;  // Record: only the fields the document sets
  std::vector<DocValue> items;     // List

  // A reference written in the document and not yet resolved (only while compiling).
  struct PendingRef;
  std::shared_ptr<PendingRef> pending;
};

struct FieldValue {
  const FieldInfo* field = nullptr;
  DocValue value;
};

// One component of a template object: its type, its own switch and the fields the document sets
// (every other field keeps the value the type's constructor gives it).
struct ComponentSpec {
  const ComponentType* type = nullptr;
  bool enabled = true;
  std::vector<FieldValue> fields;
};

// One object of a template.
struct TemplateNode {
  std::string name = "GameObject";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position;
  Vec3 rotation;  // Euler angles, degrees
  Vec3 scale{1, 1, 1};
  std::vector<ComponentSpec> components;
  std::vector<TemplateNode> children;
};

// A parsed, validated, immutable object tree: a prefab or level (one root) or a scene (any number of
// roots). Shared by every user; instantiate it with engine/assets.h or InstantiateTemplate.
class Template {
 public:
  // Resource name ("prefabs/FixedPipe"), or the file's path for a document outside the asset root.
  const std::string& Name() const { return name_; }
  // The file it was read from, as faults name it.
  const std::string& File() const { return file_; }
  // A scene document (any number of roots) rather than an object template (exactly one root).
  bool IsScene() const { return isScene_; }
  // The scene's name: the document's "scene" key, else the resource name's last part.
  const std::string& SceneName() const { return sceneName_; }
  const std::vector<TemplateNode>& Roots() const { return roots_; }
  // Objects in the whole tree (prefab instances expanded).
  size_t ObjectCount() const { return order_.size(); }

  // The tree in preorder (each root, depth first, a node before its children, children in order);
  // `parent` is the preorder index of the node's parent, or -1 for a root.
  struct Entry {
    const TemplateNode* node;
    int parent;
  };
  const std::vector<Entry>& Order() const { return order_; }

 private:
  friend class TemplateCompiler;
  std::string name_, file_, sceneName_;
  bool isScene_ = false;
  std::vector<TemplateNode> roots_;
  std::vector<Entry> order_;
};

// ---- parsing and compiling (used by the asset library) ----

// Deepest nesting of JSON values a document may have (the top-level value is level 1). Deeper
// documents are refused while parsing, before the deep value exists; real documents stay below 30.
inline constexpr size_t kMaxDocumentDepth = 256;
// Deepest nesting of objects in a template, prefab instances expanded (a root is level 1).
inline constexpr size_t kMaxObjectDepth = 128;
// Most components one object may carry (a prefab's and its instance's together). Real objects carry
// a handful; physics costs grow with the square of the colliders that overlap on one body.
inline constexpr size_t kMaxComponentsPerObject = 256;

// One fault line, `FILE: JSON-POINTER: reason`, with control characters in any part written as
// escapes (`\n`, `\u0001`), so that a fault is always exactly one line.
std::string FaultLine(std::string_view file, std::string_view pointer, std::string_view reason);

// A parsed JSON document; opaque outside the loader (document_*.cpp).
class ParsedDocument;

enum class DocumentKind { Object, Scene, Asset };

struct ParseResult {
  std::shared_ptr<const ParsedDocument> document;  // null on a syntax error
  std::vector<std::string> faults;
};
// Parses JSON text. `file` is the name faults give. Thread-safe.
ParseResult ParseDocument(std::string_view text, const std::string& file);
// What a parsed document holds, judged by its top level ({"dataAsset": ...}, {"scene"/"objects": ...},
// else an object template).
DocumentKind KindOf(const ParsedDocument& document);
// Resource names the document refers to (prefabs, templates and assets), in document order, each once.
// Thread-safe; used to read a scene's documents ahead on a worker thread.
std::vector<std::string> ReferencedNames(const ParsedDocument& document);

// What a reference to another document gave.
struct DocumentLink {
  std::shared_ptr<const Template> tmpl;  // for a template reference, when good
  std::shared_ptr<DataAsset> asset;      // for an asset reference, when good
  std::string reason;                    // empty when good: "template 'prefabs/X' not found"
  std::vector<std::string> faults;       // the referenced document's own faults, when it has any
};

// Finds the documents a document refers to (the asset library).
class DocumentResolver {
 public:
  virtual ~DocumentResolver() = default;
  virtual DocumentLink ResolveTemplate(const std::string& name) = 0;
  virtual DocumentLink ResolveAsset(const std::string& name) = 0;
  // The physics layer of a name; false (with a reason) when it is not a layer.
  virtual bool ResolveLayer(const std::string& name, int& layer, std::string& reason) = 0;
};

// Compiles a template or scene document. Returns null, with `faults` appended, when anything is wrong.
// `name` is the resource name (or path) it is known by, `file` the name faults give.
std::shared_ptr<const Template> CompileTemplate(const ParsedDocument& document, const std::string& name,
                                                const std::string& file, DocumentResolver& resolver,
                                                std::vector<std::string>& faults);
// Compiles a data asset document into a new asset (its after-load hook has run). Null on faults.
std::shared_ptr<DataAsset> CompileAsset(const ParsedDocument& document, const std::string& file,
                                        DocumentResolver& resolver, std::vector<std::string>& faults);

// ---- building ----

// Builds a template's objects in a world step by step, so that a scene can be loaded across frames.
// Every object is made suspended (no handler runs) and stays so until Activate: then every object's
// fields and references are set and after-load hooks have run, and Awake / OnEnable run on each
// root's subtree in turn, exactly as for an object created active.
class TemplateBuild {
 public:
  // Roots go into `scene` (null: the world's active scene).
  TemplateBuild(std::shared_ptr<const Template> tmpl, World& world, Scene* scene);
  ~TemplateBuild();
  TemplateBuild(const TemplateBuild&) = delete;
  TemplateBuild& operator=(const TemplateBuild&) = delete;

  // Creates up to `budget` more objects with their components; true once every object exists.
  bool CreateObjects(size_t budget);
  // Sets the fields of up to `budget` more objects' components (all objects must exist); runs the
  // after-load hooks once the last is set; true when that is done.
  bool ApplyFields(size_t budget);
  // Parents the single root under `parent` (keeping its local transform), when given, and resumes
  // every root. Requires CreateObjects and ApplyFields to be complete.
  void Activate(GameObject* parent = nullptr);
  // Destroys whatever was built (no handler has run on it). Safe at any point before Activate.
  void Abort();

  // False when an object built so far has been destroyed from outside (its scene was unloaded).
  bool Intact() const;
  size_t Created() const { return created_; }
  size_t Applied() const { return applied_; }
  size_t Total() const;
  std::vector<GameObject*> Roots() const;

 private:
  std::shared_ptr<const Template> tmpl_;
  World& world_;
  Scene* scene_;
  std::vector<Ref<GameObject>> objects_;  // preorder
  size_t created_ = 0, applied_ = 0;
  bool hooksRun_ = false, activated_ = false;
};

// Builds a fresh copy of an object template at once (see TemplateBuild) under `parent` (null: a root
// of the active scene) in `parent`'s world, else the current world. Returns its root, or null (with an
// error logged) for a scene document or when there is no world.
GameObject* InstantiateTemplate(const Template& tmpl, GameObject* parent = nullptr);

// Readable name of a field type for faults ("int", "Vec3", "List of WidthKey", "Ref<WaterMouth>").
std::string DescribeType(const TypeInfo* type);

}  // namespace sluice
