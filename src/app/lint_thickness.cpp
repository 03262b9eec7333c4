// Lint check of the thickness rule for static geometry (docs/physics.md): continuous collision is
// off, so a droplet is held by a static shape only while it cannot pass the shape's middle in one
// physics step. Every solid static collider that droplets can reach must therefore be at least
// kMinStaticThickness world units thick.
//
// What droplets reach comes from the asset root's own data: droplets take the physics layer that
// their liquid's LiquidProperty names (`stringName`), and config/physics.json says which layers
// collide with those. Triggers never hold a droplet, and a collider under a dynamic or kinematic
// Rigidbody is not static geometry; both are left out. Inactive objects and disabled colliders
// count: they may be switched on in play.
//
// Thickness is measured in world units on the authored transform (scale included): a circle's or a
// capsule's diameter; for a box or a polygon, the shortest distance across the shape from any point
// of its outline along the outline's inward normal.
//
// A thin collider inside a prefab instance is reported in the prefab's own file when the prefab
// alone already breaks the rule (once, however many documents use it), and at the instance in the
// using document when the instance made it thin (by its scale or an override).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/lint_checks.h"
#include "engine/assets.h"
#include "engine/document.h"
#include "engine/game_object.h"
#include "engine/json_value.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_config.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"
#include "liquid/liquid_property.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

// World units; the rule of docs/physics.md.
constexpr float kMinStaticThickness = 1.2f;
// Measuring slack, so that an authored 1.2 passes after float transforms.
constexpr float kThicknessSlack = 1e-4f;
// Points per outline edge from which the distance across the shape is measured.
constexpr int kSamplesPerEdge = 5;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FormatUnits(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", value);
  return buf;
}

// ---- measuring ----

// Distance from `p` along unit `dir` to the nearest crossing of the closed outline, skipping edge
// `skip` (the one `p` lies on); infinity when the ray leaves without crossing.
float RayToOutline(const std::vector<Vec2>& pts, size_t skip, Vec2 p, Vec2 dir) {
  float nearest = std::numeric_limits<float>::infinity();
  for (size_t j = 0; j < pts.size(); ++j) {
    if (j == skip) continue;
    Vec2 a = pts[j], b = pts[(j + 1) % pts.size()];
    Vec2 e{b.x - a.x, b.y - a.y};
    float denom = dir.x * e.y - dir.y * e.x;
    if (std::fabs(denom) < 1e-12f) continue;
    Vec2 ap{a.x - p.x, a.y - p.y};
    float s = (ap.x * e.y - ap.y * e.x) / denom;  // along the ray
    float u = (ap.x * dir.y - ap.y * dir.x) / denom;  // along the edge
    if (s > 1e-6f && u >= 0 && u <= 1) nearest = std::min(nearest, s);
  }
  return nearest;
}

// The shortest distance across a closed outline (world units), measured from sample points of every
// edge along the edge's inward normal.
float OutlineThickness(const std::vector<Vec2>& pts) {
  double area2 = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  float side = area2 >= 0 ? 1.0f : -1.0f;  // counter-clockwise: the inside is on the left
  float thinnest = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    float len = std::hypot(b.x - a.x, b.y - a.y);
    if (len < 1e-6f) continue;
    Vec2 inward{-(b.y - a.y) / len * side, (b.x - a.x) / len * side};
    for (int k = 0; k < kSamplesPerEdge; ++k) {
      float t = (k + 0.5f) / kSamplesPerEdge;
      Vec2 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      thinnest = std::min(thinnest, RayToOutline(pts, i, p, inward));
    }
  }
  return thinnest;
}

// The collider's thickness in world units, or nullopt when it has no shape.
std::optional<float> Thickness(const Collider& collider, const GameObject& object) {
  std::vector<ShapePiece> pieces;
  collider.BuildPieces(pieces);
  if (pieces.empty()) return std::nullopt;
  Vec3 scale = object.LossyScale();
  float roundScale = std::max(std::fabs(scale.x), std::fabs(scale.y));
  auto world = [&](Vec2 local) { return object.TransformPoint({local.x, local.y, 0}).xy(); };

  std::vector<Vec2> outline;
  if (auto* polygon = dynamic_cast<const PolygonCollider*>(&collider)) {
    for (Vec2 p : polygon->Points()) outline.push_back(world({p.x + collider.Offset().x, p.y + collider.Offset().y}));
  } else if (dynamic_cast<const BoxCollider*>(&collider)) {
    for (int i = 0; i < pieces[0].count; ++i) outline.push_back(world(pieces[0].points[i]));
  }
  if (!outline.empty()) return OutlineThickness(outline);

  // Circles and capsules: the diameter of their round pieces.
  float thinnest = std::numeric_limits<float>::infinity();
  for (const ShapePiece& piece : pieces)
    if (piece.kind == ShapePiece::Kind::Circle) thinnest = std::min(thinnest, 2 * piece.radius * roundScale);
  if (!std::isfinite(thinnest)) return std::nullopt;
  return thinnest;
}

// Static: no Rigidbody on the object or above it, or the nearest one is a static body.
bool IsStatic(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (auto* body = dynamic_cast<const Rigidbody*>(c.get()); body && body->IsEnabled() && o->IsActiveSelf())
        return body->BodyType() == RigidbodyType::Static;
  return true;
}

// Calls `fn` with every prefab name a document's text names ({"prefab": NAME} at any depth).
template <class Fn>
void ForEachPrefab(const JsonValue& v, Fn&& fn) {
  if (v.IsObject()) {
    for (const auto& [key, value] : v.Members()) {
      if (key == "prefab" && value.IsString()) fn(value.AsString());
      else ForEachPrefab(value, fn);
    }
  } else if (v.IsArray()) {
    for (const JsonValue& item : v.Items()) ForEachPrefab(item, fn);
  }
}

// ---- the check ----

// A thin collider: where it is in its template (child indices from the root, component index) and
// its fault line.
struct Thin {
  std::vector<size_t> path;
  size_t component = 0;
  std::string line;
};

class ThicknessCheck {
 public:
  ThicknessCheck(AssetLibrary& library, std::vector<std::string>& faults) : library_(library), faults_(faults) {
    LoadReach();
  }

  // The faults of one document file (a good object template or scene; others are skipped).
  void CheckFile(const fs::path& file) {
    if (!ready_) return;
    std::string name = library_.NameOfFile(file);
    std::vector<std::string> ignored;  // a bad document is reported by its own validation
    std::shared_ptr<const Template> tmpl = library_.LoadTemplateFile(file, ignored);
    if (!tmpl) return;
    std::vector<Thin> outside;  // a file outside the root is not cached under a name
    const std::vector<Thin>& thin = name.empty() ? (outside = Measure(tmpl, file.string(), file)) : Named(name);
    for (const Thin& t : thin) faults_.push_back(t.line);
  }

 private:
  // The reachable layers: those colliding with a layer that droplets take.
  void LoadReach() {
    fs::path config = library_.Root() / "config" / "physics.json";
    std::error_code ec;
    PhysicsSettings settings;
    if (fs::exists(config, ec)) {
      std::string error;
      if (!PhysicsLayers::LoadFile(config.string(), layers_, settings, error)) {
        faults_.push_back("config/physics.json: : the thickness rule cannot be checked: " + error);
        return;
      }
    }
    for (auto it = fs::recursive_directory_iterator(library_.Root(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
      std::string name = library_.NameOfFile(it->path());
      if (name.rfind("config/", 0) == 0 || name.rfind("anims/", 0) == 0) continue;
      ParseResult parsed = ParseDocument(ReadFile(it->path()), name + ".json");
      if (!parsed.document || KindOf(*parsed.document) != DocumentKind::Asset) continue;
      std::vector<std::string> ignored;
      auto liquid = std::dynamic_pointer_cast<LiquidProperty>(library_.LoadAsset(name, ignored));
      if (!liquid) continue;
      int layer = layers_.Find(liquid->stringName);
      if (layer >= 0) reach_ |= layers_.CollisionMask(layer);
    }
    ready_ = true;
  }

  const std::vector<Thin>& Named(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    std::vector<std::string> ignored;
    std::shared_ptr<const Template> tmpl = library_.LoadTemplate(name, ignored);
    std::vector<Thin> thin;
    if (tmpl) thin = Measure(tmpl, name + ".json", library_.FileOf(name));
    return cache_.emplace(name, std::move(thin)).first->second;
  }

  // Where an object stands in the document being measured.
  struct Site {
    const JsonValue* json = nullptr;  // the object's own text; null inside a prefab instance
    std::string pointer;              // its pointer, or the pointer of the instance it is inside
    std::string prefab;               // the instance it is inside (or is the root of)
    std::vector<size_t> inside;       // child indices from that instance's root
  };

  std::vector<Thin> Measure(const std::shared_ptr<const Template>& tmpl, const std::string& display,
                            const fs::path& file) {
    std::optional<JsonValue> doc = JsonValue::Parse(ReadFile(file));
    // The prefabs this document uses are measured first, each in a world of its own, so that no
    // world is made while this one is being built.
    if (doc) ForEachPrefab(*doc, [&](const std::string& name) { Named(name); });
    Log::ConsoleMute console;
    LogCapture quiet;  // building logs nothing lint should print
    World world;
    TemplateBuild build(tmpl, world, nullptr);  // never activated: no handler runs
    build.CreateObjects(std::numeric_limits<size_t>::max());
    build.ApplyFields(std::numeric_limits<size_t>::max());
    std::vector<GameObject*> roots = build.Roots();
    std::vector<Thin> thin;
    const JsonValue* objects = doc && tmpl->IsScene() ? doc->Find("objects") : nullptr;
    for (size_t i = 0; i < roots.size(); ++i) {
      Site site;
      if (!tmpl->IsScene()) site.json = doc ? &*doc : nullptr;
      else if (objects && i < objects->Size()) {
        site.json = &objects->At(i);
        site.pointer = "/objects/" + std::to_string(i);
      }
      Walk(*roots[i], site, {i}, display, thin);
    }
    build.Abort();
    return thin;
  }

  void Walk(const GameObject& object, const Site& site, const std::vector<size_t>& path, const std::string& display,
            std::vector<Thin>& thin) {
    const JsonValue* prefabName = site.json ? site.json->Find("prefab") : nullptr;
    size_t prefabComponents = 0, prefabChildren = 0;
    std::string ownPrefab = site.prefab;
    if (prefabName && prefabName->IsString()) {
      ownPrefab = prefabName->AsString();
      std::vector<std::string> ignored;
      if (auto p = library_.LoadTemplate(ownPrefab, ignored); p && !p->Roots().empty()) {
        prefabComponents = p->Roots()[0].components.size();
        prefabChildren = p->Roots()[0].children.size();
      }
    }

    const auto& components = object.Components();
    for (size_t k = 0; k < components.size(); ++k) {
      auto* collider = dynamic_cast<const Collider*>(components[k].get());
      if (!collider || collider->IsTrigger() || !IsStatic(object)) continue;
      if (!((reach_ >> static_cast<unsigned>(object.Layer())) & 1u)) continue;
      std::optional<float> thickness = Thickness(*collider, object);
      if (!thickness || *thickness >= kMinStaticThickness - kThicknessSlack) continue;
      std::string reason = std::string(collider->TypeName()) + " is " + FormatUnits(*thickness) +
                           " world units thick; a static collider that droplets reach (layer '" +
                           layers_.NameOf(object.Layer()) + "') must be at least " + FormatUnits(kMinStaticThickness);
      Thin t{path, k, {}};
      bool fromPrefab = site.json ? (prefabName && k < prefabComponents) : true;
      if (!fromPrefab) {
        std::string at = prefabName ? site.pointer : site.pointer + "/components/" + std::to_string(k);
        t.line = display + ": " + at + ": " + reason;
      } else {
        // The prefab alone breaks the rule: its own line, printed once for all its users.
        const std::vector<Thin>& inPrefab = Named(ownPrefab);
        auto same = std::find_if(inPrefab.begin(), inPrefab.end(), [&](const Thin& p) {
          return p.component == k && p.path.size() == site.inside.size() + 1 &&
                 std::equal(site.inside.begin(), site.inside.end(), p.path.begin() + 1);
        });
        std::string where = object.Name();
        const GameObject* up = object.Parent();
        for (size_t i = 1; i < site.inside.size() && up; ++i, up = up->Parent()) where = up->Name() + "/" + where;
        t.line = same != inPrefab.end()
                     ? same->line
                     : display + ": " + site.pointer + ": " + reason + " (object '" + (site.inside.empty() ? std::string() : where) +
                           "' of prefab '" + ownPrefab + "', as this instance makes it)";
      }
      thin.push_back(std::move(t));
    }

    for (size_t i = 0; i < object.ChildCount(); ++i) {
      Site child;
      std::vector<size_t> childPath = path;
      childPath.push_back(i);
      const JsonValue* children = site.json ? site.json->Find("children") : nullptr;
      if (site.json && !(prefabName && i < prefabChildren)) {
        size_t own = prefabName ? i - prefabChildren : i;
        if (children && own < children->Size()) child.json = &children->At(own);
        child.pointer = site.pointer + "/children/" + std::to_string(own);
      } else {
        child.pointer = site.pointer;
        child.prefab = ownPrefab;
        child.inside = site.json ? std::vector<size_t>{} : site.inside;
        child.inside.push_back(i);
      }
      Walk(*object.Child(i), child, childPath, display, thin);
    }
  }

  AssetLibrary& library_;
  std::vector<std::string>& faults_;
  PhysicsLayers layers_;
  uint32_t reach_ = 0;
  bool ready_ = false;
  std::map<std::string, std::vector<Thin>> cache_;  // by resource name
};

LintCheck thickness{"thickness", [](AssetLibrary& library, const std::vector<fs::path>& files) {
  std::vector<std::string> faults;
  ThicknessCheck check(library, faults);
  for (const fs::path& file : files) {
    std::string name = library.NameOfFile(file);
    if (name.rfind("config/", 0) == 0 || name.rfind("anims/", 0) == 0) continue;
    check.CheckFile(file);
  }
  return faults;
}};

}  // namespace
}  // namespace sluice
