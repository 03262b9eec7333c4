// Lint checks of the level content as a whole, beyond each level on its own (lint_level.cpp):
// - a level catalogue (a ReferenceData document) names every level document of the root's levels/
//   folder (Map_NNN.json) once, level n as Map_NNN with NNN = n, and no two of its levels share a
//   layout: the prefab, position, rotation and scale of every piece, and the objects moved inside
//   each piece, whatever the names;
// - every mission set holds a victory, a time and a connections mission in that order, each with a
//   target and a reward above zero, the victory target one a win meets;
// - every record of a hint data asset belongs to a catalogued level (data/ReferenceData of the
//   root), which it names, only once, with one pose per elastic pipe of the level, each inside the
//   view.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/lint_checks.h"
#include "core/camera_controller.h"
#include "core/in_game_mission_controller.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/document.h"
#include "engine/json_value.h"
#include "hints/hint_parameter.h"
#include "pipes/moveable_pipe.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

// What Game::SetMissionProgress gives the victory mission at a win: a larger target is never met.
constexpr int kVictoryProgress = 2;
// The catalogue the game plays, by resource name; hint records are checked against it.
constexpr const char* kGameCatalogue = "data/ReferenceData";
// Half the view at the reference 9:16 screen: every screen shows at least this much.
constexpr float kViewHalfHeight = CameraController::kReferenceSize;
constexpr float kViewHalfWidth = CameraController::kReferenceSize / CameraController::kReferenceAspect;
// Layouts compare positions, angles and scales rounded to 1 / kLayoutPlaces (of a unit, a degree).
constexpr double kLayoutPlaces = 1e3;

const Mission_Type kMissionOrder[InGameMissionController::kMissionCount] = {Mission_Type::victory, Mission_Type::time,
                                                                             Mission_Type::turn};
const char* const kMissionNames[] = {"victory", "time", "turn", "acid_leakage"};

std::string MissionName(Mission_Type t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i < static_cast<int>(std::size(kMissionNames)) ? kMissionNames[i] : std::to_string(i);
}

std::string Text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

template <class T>
std::shared_ptr<T> AssetOf(AssetLibrary& library, const std::string& name) {
  if (name.empty()) return nullptr;
  std::vector<std::string> ignored;  // a bad document is reported by its own validation
  return std::dynamic_pointer_cast<T>(library.LoadAsset(name, ignored));
}

std::optional<JsonValue> ReadJson(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return JsonValue::Parse(text.str());
}

// The template of a level, when it loads and has a Map at its root.
std::shared_ptr<const Template> LevelTemplate(AssetLibrary& library, const std::string& name) {
  std::vector<std::string> ignored;  // a bad document is reported by its own validation
  std::shared_ptr<const Template> tmpl = library.LoadTemplate(name, ignored);
  if (!tmpl || tmpl->IsScene() || tmpl->Roots().empty()) return nullptr;
  for (const ComponentSpec& c : tmpl->Roots()[0].components)
    if (c.type && c.type->name == Map::kTypeName) return tmpl;
  return nullptr;
}

// The elastic pipes of a level as its start step collects them: MoveablePipes on active objects.
int ElasticPipes(const Template& tmpl) {
  const auto& order = tmpl.Order();
  std::vector<bool> active(order.size());
  int pipes = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const int parent = order[i].parent;
    // The root counts as active: the level is made active when it is loaded.
    active[i] = parent < 0 || (order[i].node->active && active[static_cast<size_t>(parent)]);
    if (!active[i]) continue;
    for (const ComponentSpec& c : order[i].node->components)
      if (c.type && c.type->name == MoveablePipe::kTypeName) ++pipes;
  }
  return pipes;
}

// ---- layouts ----

enum class Written { Position, Rotation, Scale };

// A position, rotation or scale as a document writes it ([x, y], [x, y, z], or one number: a
// rotation about z, a scale of all three axes), rounded, as text.
std::string Triple(const JsonValue* v, Written what) {
  const double fill = what == Written::Scale ? 1 : 0;
  double c[3] = {fill, fill, fill};
  if (v && v->IsNumber()) {
    if (what == Written::Rotation) c[2] = v->AsNumber();
    else c[0] = c[1] = c[2] = v->AsNumber();
  } else if (v && v->IsArray()) {
    for (size_t i = 0; i < 3 && i < v->Size(); ++i) c[i] = v->At(i).AsNumber();
  }
  std::string out;
  for (double x : c) out += Text(std::round(x * kLayoutPlaces) / kLayoutPlaces + 0.0) + ",";
  return out;
}

std::string Placement(const JsonValue& o) {
  return "@" + Triple(o.Find("position"), Written::Position) + "r" + Triple(o.Find("rotation"), Written::Rotation) +
         "s" + Triple(o.Find("scale"), Written::Scale);
}

// A piece of a level document: its prefab (or, for a plain object, its component types), where it
// stands, the objects moved inside it, and its own pieces; names do not count.
std::string PieceKey(const JsonValue& o) {
  std::string key;
  if (const JsonValue* prefab = o.Find("prefab"); prefab && prefab->IsString()) {
    key = prefab->AsString();
  } else if (const JsonValue* components = o.Find("components")) {
    key = "{";
    for (const JsonValue& c : components->Items())
      key += (c.IsString() ? c.AsString() : c.Members().empty() ? std::string() : c.Members()[0].first) + ";";
    key += "}";
  }
  key += Placement(o);
  if (const JsonValue* moved = o.Find("overrideChildren"))
    for (const auto& [path, change] : moved->Members())
      if (change.Contains("position") || change.Contains("rotation") || change.Contains("scale"))
        key += "<" + path + Placement(change) + ">";
  std::vector<std::string> children;
  if (const JsonValue* list = o.Find("children"))
    for (const JsonValue& c : list->Items()) children.push_back(PieceKey(c));
  std::sort(children.begin(), children.end());
  key += "[";
  for (const std::string& c : children) key += c + "|";
  return key + "]";
}

// The layout of a level document: its pieces in any order. Empty when the file is unreadable.
std::string LayoutKey(const fs::path& file) {
  std::optional<JsonValue> doc = ReadJson(file);
  if (!doc || !doc->IsObject()) return {};
  JsonValue pieces = JsonValue::Object();
  if (const JsonValue* children = doc->Find("children")) pieces["children"] = *children;
  return PieceKey(pieces);
}

// ---- the catalogue ----

void CheckCatalogue(AssetLibrary& library, const std::string& name, std::vector<std::string>& faults) {
  std::shared_ptr<ReferenceData> catalogue = AssetOf<ReferenceData>(library, name);
  if (!catalogue) return;
  const std::string file = name + ".json";
  static const std::regex kNumbered("levels/Map_([0-9]+)");
  std::map<std::string, int> levelOf;       // template name -> first level naming it
  std::map<std::string, int> layoutOf;      // layout -> first level with it
  for (int level = 1; level <= catalogue->LevelCount(); ++level) {
    const std::string& entry = *catalogue->TemplateNameOf(level);
    const std::string at = "/fields/stringOfMaps/" + std::to_string(level - 1);
    std::smatch m;
    if (std::regex_match(entry, m, kNumbered) && std::stoi(m[1].str()) != level)
      faults.push_back(FaultLine(file, at, "level " + std::to_string(level) + " names '" + entry +
                                               "': a numbered level file carries its place in the catalogue"));
    auto [first, isNew] = levelOf.emplace(entry, level);
    if (!isNew) {
      faults.push_back(FaultLine(file, at, "level " + std::to_string(level) + " names '" + entry + "', as level " +
                                               std::to_string(first->second) + " does"));
      continue;
    }
    const fs::path levelFile = library.FileOf(entry);
    std::vector<std::string> ignored;
    if (!library.LoadTemplate(entry, ignored)) continue;  // the entry's own check reports it
    const std::string layout = LayoutKey(levelFile);
    if (layout.empty()) continue;
    auto [same, fresh] = layoutOf.emplace(layout, level);
    if (!fresh)
      faults.push_back(FaultLine(entry + ".json", "/children",
                                 "level " + std::to_string(level) + " has the layout of level " +
                                     std::to_string(same->second) + " ('" + *catalogue->TemplateNameOf(same->second) +
                                     "'): every piece's prefab and place"));
  }
  // Every numbered level document of the root is catalogued.
  std::error_code ec;
  std::vector<fs::path> found;
  for (auto it = fs::directory_iterator(library.Root() / "levels", ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) found.push_back(it->path());
  std::sort(found.begin(), found.end());
  static const std::regex kLevelFile("Map_[0-9]+\\.json");
  for (const fs::path& p : found) {
    const std::string leaf = p.filename().string();
    if (!std::regex_match(leaf, kLevelFile)) continue;
    const std::string entry = "levels/" + leaf.substr(0, leaf.size() - 5);
    // A document that is no level template is reported as such by the level checks.
    if (!levelOf.count(entry) && LevelTemplate(library, entry))
      faults.push_back(FaultLine(entry + ".json", "", "level document is not in the catalogue " + file));
  }
}

// ---- mission sets ----

void CheckMissionSet(AssetLibrary& library, const std::string& name, std::vector<std::string>& faults) {
  std::shared_ptr<InGameMissionController> set = AssetOf<InGameMissionController>(library, name);
  if (!set) return;
  const std::string file = name + ".json";
  if (set->mapOrder < 1)
    faults.push_back(FaultLine(file, "/fields/mapOrder", "a mission set belongs to a level from 1 up, not " +
                                                             std::to_string(set->mapOrder)));
  const auto& missions = set->inGameMissions;
  if (missions.size() != InGameMissionController::kMissionCount) {
    faults.push_back(FaultLine(file, "/fields/inGameMissions",
                               "a mission set holds " + std::to_string(InGameMissionController::kMissionCount) +
                                   " missions (victory, time, turn), not " + std::to_string(missions.size())));
    return;
  }
  for (size_t i = 0; i < missions.size(); ++i) {
    const InGameMission& m = missions[i];
    const std::string at = "/fields/inGameMissions/" + std::to_string(i);
    if (m.type != kMissionOrder[i])
      faults.push_back(FaultLine(file, at + "/type", "mission " + std::to_string(i) + " is the " +
                                                         MissionName(kMissionOrder[i]) + " mission, not " +
                                                         MissionName(m.type)));
    if (m.Amount < 1)
      faults.push_back(FaultLine(file, at + "/Amount", "a target above zero, not " + std::to_string(m.Amount)));
    else if (m.type == Mission_Type::victory && m.Amount > kVictoryProgress)
      faults.push_back(FaultLine(file, at + "/Amount", "a win gives the victory mission " +
                                                           std::to_string(kVictoryProgress) + ", so " +
                                                           std::to_string(m.Amount) + " is never met"));
    if (m.Reward < 1)
      faults.push_back(FaultLine(file, at + "/Reward", "a reward above zero, not " + std::to_string(m.Reward)));
  }
}

// ---- hint records ----

bool InView(Vec3 p) { return std::fabs(p.x) <= kViewHalfWidth && std::fabs(p.y) <= kViewHalfHeight; }

void CheckHints(AssetLibrary& library, const std::string& name, std::vector<std::string>& faults) {
  std::shared_ptr<HintParameter> hints = AssetOf<HintParameter>(library, name);
  if (!hints) return;
  const std::string file = name + ".json";
  std::shared_ptr<ReferenceData> catalogue = AssetOf<ReferenceData>(library, kGameCatalogue);
  std::map<int, size_t> recordOf;
  for (size_t i = 0; i < hints->mapHints.size(); ++i) {
    const MapHint& h = hints->mapHints[i];
    const std::string at = "/fields/mapHints/" + std::to_string(i);
    auto fault = [&](const std::string& where, const std::string& reason) {
      faults.push_back(FaultLine(file, at + where, reason));
    };
    if (h.name != std::to_string(h.mapId))
      fault("/name", "a record is named by its level's number, " + std::to_string(h.mapId) + ", not '" + h.name + "'");
    auto [first, isNew] = recordOf.emplace(h.mapId, i);
    if (!isNew) {
      fault("/mapId", "level " + std::to_string(h.mapId) + " has a record already (/fields/mapHints/" +
                          std::to_string(first->second) + ")");
      continue;
    }
    const std::vector<PipeParameter>& poses = h.param;
    for (size_t j = 0; j < poses.size(); ++j) {
      const std::string pose = "/param/" + std::to_string(j);
      for (auto [key, p] : {std::pair{"duoiOngPos", poses[j].duoiOngPos}, std::pair{"dauOngPos", poses[j].dauOngPos}})
        if (!InView(p))
          fault(pose + "/" + key, "(" + Text(p.x) + ", " + Text(p.y) + ") lies outside the view (x within " +
                                      Text(kViewHalfWidth) + ", y within " + Text(kViewHalfHeight) + " of the centre)");
    }
    if (!catalogue) continue;
    const std::string* entry = catalogue->TemplateNameOf(h.mapId);
    if (!entry) {
      fault("/mapId", "level " + std::to_string(h.mapId) + " is not in the catalogue " + kGameCatalogue +
                          " (levels 1 to " + std::to_string(catalogue->LevelCount()) + ")");
      continue;
    }
    std::shared_ptr<const Template> tmpl = LevelTemplate(library, *entry);
    if (!tmpl) continue;  // the catalogue's own check reports it
    const int pipes = ElasticPipes(*tmpl);
    if (static_cast<size_t>(pipes) != poses.size())
      fault("/param", "level " + std::to_string(h.mapId) + " has " + std::to_string(pipes) +
                          " elastic pipe" + (pipes == 1 ? "" : "s") + ", the record " + std::to_string(poses.size()) +
                          " pose" + (poses.size() == 1 ? "" : "s"));
  }
}

LintCheck content{"content", [](AssetLibrary& library, const std::vector<fs::path>& files) {
  std::vector<std::string> faults;
  for (const fs::path& file : files) {
    const std::string name = library.NameOfFile(file);
    if (name.empty() || name.rfind("config/", 0) == 0 || name.rfind("anims/", 0) == 0) continue;
    CheckCatalogue(library, name, faults);
    CheckMissionSet(library, name, faults);
    CheckHints(library, name, faults);
  }
  return faults;
}};

}  // namespace
}  // namespace sluice
