#pragma once
// Reflection: each component, data asset and plain record type declares its authored fields once,
// in a static Fields function beside the class. The document loader, the validator (`sluice lint`)
// and any inspector read these tables; nothing else describes a type's fields.
//
//   class Map : public Component {
//     SLUICE_COMPONENT(Map)
//    public:
//     int mapOrder = 0;
//     AssetRef<InGameMissionController> inGameMission;
//     std::vector<Ref<WaterMouth>> listMouth;
//     static void Fields(FieldTable<Map>& t) {
//       t.Field("mapOrder", &Map::mapOrder).Field("inGameMission", &Map::inGameMission)
//        .Field("listMouth", &Map::listMouth);
//     }
//   };
//   SLUICE_REGISTER_COMPONENT(Map);          // in map.cpp, at namespace scope inside sluice
//
// Supported field types: bool, int, float, double, std::string, registered enums (by name, see
// SLUICE_ENUM), Vec2, Vec3, Color, std::vector<X> of any supported X, records (any type with a static
// Fields function), Ref<GameObject> and Ref<C> for a component type C (references inside the same
// document), AssetRef<A> for a data asset type A and TemplateRef (references to other assets by name).
// A derived type inherits its base's fields when its Fields calls the base's, which must then be a
// template over the table's type: `template <class S> static void Fields(FieldTable<S>& t)`.

#include <cassert>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"

namespace sluice {

class Template;

// ---- data assets and asset references ----

// Base of authored data assets (catalogues, mission sets, liquid properties). Loaded once by name and
// shared by every user; see Assets in engine/assets.h.
class DataAsset {
 public:
  virtual ~DataAsset() = default;
  virtual const char* TypeName() const = 0;
  // Resource name it was loaded under ("missions/001").
  const std::string& AssetName() const { return assetName_; }

 private:
  friend class AssetLibrary;
  std::string assetName_;
};

#define SLUICE_ASSET(T)                                       \
 public:                                                      \
  static constexpr const char* kTypeName = #T;                \
  const char* TypeName() const override { return kTypeName; } \
                                                              \
 private:

// A reference to a data asset by resource name; empty when the document named none.
template <class A>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::shared_ptr<A> asset) : asset_(std::move(asset)) {}
  A* Get() const { return asset_.get(); }
  A* operator->() const { return asset_.get(); }
  A& operator*() const { return *asset_; }
  explicit operator bool() const { return static_cast<bool>(asset_); }
  const std::shared_ptr<A>& Shared() const { return asset_; }

 private:
  std::shared_ptr<A> asset_;
};

// A reference to a template document (a prefab or level) by resource name.
class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(std::shared_ptr<const Template> t) : template_(std::move(t)) {}
  const Template* Get() const { return template_.get(); }
  explicit operator bool() const { return static_cast<bool>(template_); }
  const std::shared_ptr<const Template>& Shared() const { return template_; }

 private:
  std::shared_ptr<const Template> template_;
};

// ---- type descriptions ----

enum class FieldKind {
  Bool, Int, Float, Double, String, Enum, Vec2, Vec3, Color,
  ObjectRef, ComponentRef, AssetRef, TemplateRef, Record, List
};

struct EnumEntry {
  const char* name;
  long long value;
  template <class E>
  constexpr EnumEntry(const char* n, E v) : name(n), value(static_cast<long long>(v)) {}
};

struct EnumInfo {
  const char* typeName;
  std::vector<EnumEntry> entries;
  // Name of a value, or nullptr.
  const char* NameOf(long long v) const {
    for (auto& e : entries)
      if (e.value == v) return e.name;
    return nullptr;
  }
  // Value of a name; false when unknown.
  bool ValueOf(const std::string& name, long long& out) const {
    for (auto& e : entries)
      if (name == e.name) { out = e.value; return true; }
    return false;
  }
};

template <class E>
struct EnumTraits;  // specialised by SLUICE_ENUM

struct RecordInfo;

struct TypeInfo {
  FieldKind kind;
  const char* name = "";  // "int", "Vec3", "Ref<WaterMouth>", "List<InGameMission>"
  // Enum: names and the stored integer's width (bytes).
  const EnumInfo* enumInfo = nullptr;
  size_t enumSize = 0;
  // Record: its fields.
  const RecordInfo* record = nullptr;
  // List: element type and the vector operations.
  const TypeInfo* element = nullptr;
  size_t (*listSize)(const void* list) = nullptr;
  void (*listResize)(void* list, size_t n) = nullptr;
  void* (*listAt)(void* list, size_t i) = nullptr;
  // ComponentRef: name of the referenced type; Assign stores the target if it is of that type and
  // returns false otherwise; Accepts tells whether it would (without storing anything).
  // ObjectRef: AssignObject. Read gives the current target (or nullptr).
  const char* targetType = nullptr;
  bool (*assignComponent)(void* field, Component* target) = nullptr;
  bool (*acceptsComponent)(const Component* target) = nullptr;
  void (*assignObject)(void* field, GameObject* target) = nullptr;
  Object* (*readRef)(const void* field) = nullptr;
  // AssetRef: stores the asset if it is of the field's type, else returns false; Accepts tells whether
  // it would.
  bool (*assignAsset)(void* field, std::shared_ptr<DataAsset> asset) = nullptr;
  bool (*acceptsAsset)(const DataAsset* asset) = nullptr;
  const DataAsset* (*readAsset)(const void* field) = nullptr;
  // TemplateRef.
  void (*assignTemplate)(void* field, std::shared_ptr<const Template> t) = nullptr;
};

// ---- ranges of numbers ----

// The numbers a field accepts from documents: every number of the field (the field itself, each
// component of a Vec2 / Vec3, each element of a list of numbers) lies within [min, max], or within
// (min, max] when minExcluded. Documents giving another number are refused. Float storage (float,
// Vec2, Vec3, Color) accepts only numbers within float's range whatever the field's range.
struct FieldRange {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool minExcluded = false;
  bool Contains(double v) const { return (minExcluded ? v > min : v >= min) && v <= max; }
  // "0 to 100", "above 0, up to 100", "at least 0".
  std::string Describe() const;
};

// Bounds that field tables and the object keys of documents share. They are far beyond any
// authored value and keep the physics and rendering arithmetic finite.
inline constexpr double kWorldExtent = 1e5;           // |coordinate| of a position, offset or point
inline constexpr double kMaxShapeSize = 1e4;          // a shape's size or radius, world units
inline constexpr double kMaxScale = 1e4;              // |scale factor| on any axis
inline constexpr double kMaxRotationDegrees = 36000;  // |angle|: a hundred turns
inline constexpr double kMaxDrag = 1e4;               // linear or angular drag of a body, 1/s

struct FieldInfo {
  std::string name;
  const TypeInfo* type;
  // Address of the field inside an object of the table's type.
  std::function<void*(void* self)> address;
  FieldRange range;  // unbounded unless the table declares one
};

struct RecordInfo {
  std::string typeName;
  std::vector<FieldInfo> fields;
  std::function<void(void* self)> afterLoad;  // runs once all fields (and references) are set
  const FieldInfo* Find(const std::string& name) const {
    for (auto& f : fields)
      if (f.name == name) return &f;
    return nullptr;
  }
};

template <class T>
const TypeInfo* TypeOf();

template <class T>
class FieldTable {
 public:
  explicit FieldTable(RecordInfo& info) : info_(info) {}
  // Declares an authored field. `member` may belong to T or to a base of T.
  template <class M, class C>
  FieldTable& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    info_.fields.push_back(FieldInfo{name, TypeOf<M>(), [member](void* self) -> void* {
                                       return &(static_cast<T*>(self)->*member);
                                     },
                                     FieldRange{}});
    return *this;
  }
  // Limits the field declared last to min <= x <= max (see FieldRange).
  FieldTable& Range(double min, double max) { return Limit({min, max, false}); }
  // Limits the field declared last to min < x <= max: a size or mass that must not be zero.
  FieldTable& RangeAbove(double min, double max) { return Limit({min, max, true}); }
  // A hook run after loading (fields and references set), before the object is awoken.
  FieldTable& AfterLoad(void (T::*fn)()) {
    info_.afterLoad = [fn](void* self) { (static_cast<T*>(self)->*fn)(); };
    return *this;
  }

 private:
  FieldTable& Limit(FieldRange range) {
    assert(!info_.fields.empty() && "declare the field before its range");
    info_.fields.back().range = range;
    return *this;
  }
  RecordInfo& info_;
};

namespace detail {
template <class T>
concept HasFields = requires(FieldTable<T>& t) { T::Fields(t); };
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type { using Element = E; };
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type { using Target = U; };
template <class T>
struct IsAssetRef : std::false_type {};
template <class U>
struct IsAssetRef<AssetRef<U>> : std::true_type { using Target = U; };
template <class T>
concept HasEnumTraits = requires { EnumTraits<T>::Info(); };

template <class T>
const RecordInfo& RecordOf() {
  static const RecordInfo info = [] {
    RecordInfo r;
    if constexpr (requires { T::kTypeName; }) r.typeName = T::kTypeName;
    FieldTable<T> table(r);
    T::Fields(table);
    return r;
  }();
  return info;
}

template <class T>
const char* TypeNameOf() {
  if constexpr (requires { T::kTypeName; }) return T::kTypeName;
  else return typeid(T).name();
}
}  // namespace detail

// Description of a field type; one static instance per type.
template <class T>
const TypeInfo* TypeOf() {
  static const TypeInfo info = [] {
    TypeInfo t{FieldKind::Int};
    if constexpr (std::is_same_v<T, bool>) { t.kind = FieldKind::Bool; t.name = "bool"; }
    else if constexpr (std::is_same_v<T, int>) { t.kind = FieldKind::Int; t.name = "int"; }
    else if constexpr (std::is_same_v<T, float>) { t.kind = FieldKind::Float; t.name = "float"; }
    else if constexpr (std::is_same_v<T, double>) { t.kind = FieldKind::Double; t.name = "double"; }
    else if constexpr (std::is_same_v<T, std::string>) { t.kind = FieldKind::String; t.name = "string"; }
    else if constexpr (std::is_same_v<T, Vec2>) { t.kind = FieldKind::Vec2; t.name = "Vec2"; }
    else if constexpr (std::is_same_v<T, Vec3>) { t.kind = FieldKind::Vec3; t.name = "Vec3"; }
    else if constexpr (std::is_same_v<T, Color>) { t.kind = FieldKind::Color; t.name = "Color"; }
    else if constexpr (std::is_enum_v<T>) {
      static_assert(detail::HasEnumTraits<T>, "register the enum's names with SLUICE_ENUM");
      t.kind = FieldKind::Enum;
      t.enumInfo = &EnumTraits<T>::Info();
      t.name = t.enumInfo->typeName;
      t.enumSize = sizeof(T);
    } else if constexpr (std::is_same_v<T, TemplateRef>) {
      t.kind = FieldKind::TemplateRef;
      t.name = "Template";
      t.assignTemplate = [](void* f, std::shared_ptr<const Template> v) {
        *static_cast<TemplateRef*>(f) = TemplateRef(std::move(v));
      };
    } else if constexpr (detail::IsVector<T>::value) {
      using E = typename detail::IsVector<T>::Element;
      t.kind = FieldKind::List;
      t.name = "List";
      t.element = TypeOf<E>();
      t.listSize = [](const void* l) { return static_cast<const T*>(l)->size(); };
      t.listResize = [](void* l, size_t n) { static_cast<T*>(l)->resize(n); };
      t.listAt = [](void* l, size_t i) -> void* { return &(*static_cast<T*>(l))[i]; };
    } else if constexpr (detail::IsRef<T>::value) {
      using U = typename detail::IsRef<T>::Target;
      t.readRef = [](const void* f) -> Object* { return static_cast<const T*>(f)->Get(); };
      if constexpr (std::is_same_v<U, GameObject>) {
        t.kind = FieldKind::ObjectRef;
        t.name = "GameObject";
        t.assignObject = [](void* f, GameObject* g) { *static_cast<T*>(f) = g; };
      } else {
        static_assert(std::is_base_of_v<Component, U>);
        t.kind = FieldKind::ComponentRef;
        t.targetType = detail::TypeNameOf<U>();
        t.name = t.targetType;
        t.assignComponent = [](void* f, Component* c) {
          U* u = dynamic_cast<U*>(c);
          if (!u) return false;
          *static_cast<T*>(f) = u;
          return true;
        };
        t.acceptsComponent = [](const Component* c) { return dynamic_cast<const U*>(c) != nullptr; };
      }
    } else if constexpr (detail::IsAssetRef<T>::value) {
      using U = typename detail::IsAssetRef<T>::Target;
      t.kind = FieldKind::AssetRef;
      t.targetType = detail::TypeNameOf<U>();
      t.name = t.targetType;
      t.assignAsset = [](void* f, std::shared_ptr<DataAsset> a) {
        auto u = std::dynamic_pointer_cast<U>(a);
        if (!u) return false;
        *static_cast<T*>(f) = AssetRef<U>(std::move(u));
        return true;
      };
      t.readAsset = [](const void* f) -> const DataAsset* { return static_cast<const T*>(f)->Get(); };
      t.acceptsAsset = [](const DataAsset* a) { return dynamic_cast<const U*>(a) != nullptr; };
    } else if constexpr (detail::HasFields<T>) {
      t.kind = FieldKind::Record;
      t.record = &detail::RecordOf<T>();
      t.name = detail::TypeNameOf<T>();
    } else {
      static_assert(sizeof(T) == 0, "unsupported field type");
    }
    return t;
  }();
  return &info;
}

// ---- registries ----

struct ComponentType {
  std::string name;
  const RecordInfo* fields;  // never null (empty for a type without Fields)
  std::function<std::unique_ptr<Component>()> create;
  uint32_t handlerBits;
  // T* from Component* (the address fields are taken from).
  void* (*self)(Component*);
};

struct AssetType {
  std::string name;
  const RecordInfo* fields;
  std::function<std::shared_ptr<DataAsset>()> create;
  void* (*self)(DataAsset*);
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  void Add(ComponentType t);
  void Add(AssetType t);
  const ComponentType* FindComponent(const std::string& name) const;
  const AssetType* FindAsset(const std::string& name) const;
  const std::vector<ComponentType>& Components() const { return components_; }
  const std::vector<AssetType>& Assets() const { return assets_; }

 private:
  std::vector<ComponentType> components_;
  std::vector<AssetType> assets_;
};

namespace detail {
template <class T>
const RecordInfo* FieldsOrEmpty() {
  if constexpr (HasFields<T>) {
    return &RecordOf<T>();
  } else {
    static const RecordInfo empty{T::kTypeName, {}, {}};
    return &empty;
  }
}

template <class T>
struct ComponentRegistrar {
  ComponentRegistrar() {
    TypeRegistry::Get().Add(ComponentType{T::kTypeName, FieldsOrEmpty<T>(),
                                          [] { return std::unique_ptr<Component>(new T()); },
                                          HandlerBitsOf<T>(),
                                          [](Component* c) -> void* { return static_cast<T*>(c); }});
  }
};

template <class T>
struct AssetRegistrar {
  AssetRegistrar() {
    TypeRegistry::Get().Add(AssetType{T::kTypeName, FieldsOrEmpty<T>(),
                                      [] { return std::shared_ptr<DataAsset>(new T()); },
                                      [](DataAsset* a) -> void* { return static_cast<T*>(a); }});
  }
};
}  // namespace detail

}  // namespace sluice

#define SLUICE_REFLECT_CAT2(a, b) a##b
#define SLUICE_REFLECT_CAT(a, b) SLUICE_REFLECT_CAT2(a, b)

// Registers a component type by its SLUICE_COMPONENT name so documents can create it.
#define SLUICE_REGISTER_COMPONENT(T) \
  static const ::sluice::detail::ComponentRegistrar<T> SLUICE_REFLECT_CAT(sluiceComponentRegistrar_, __LINE__)
// Registers a data asset type (declared with SLUICE_ASSET).
#define SLUICE_REGISTER_ASSET(T) \
  static const ::sluice::detail::AssetRegistrar<T> SLUICE_REFLECT_CAT(sluiceAssetRegistrar_, __LINE__)
// Names an enum's values for documents: SLUICE_ENUM(SprayStatus, {"none", SprayStatus::none}, ...).
// Use inside namespace sluice.
#define SLUICE_ENUM(T, ...)                                          \
  template <>                                                        \
  struct EnumTraits<T> {                                             \
    static const EnumInfo& Info() {                                  \
      static const EnumInfo info{#T, {__VA_ARGS__}};                 \
      return info;                                                   \
    }                                                                \
  }
