// Lint checks of the level spine:
// - every name in a level catalogue (a ReferenceData document) names a level template whose Map
//   carries the level's number, as does its mission set;
// - every template under levels/ of the root, or in a folder named levels outside it, has a Map at
//   its root;
// - every level template (an object template with a Map at its root) stores its seven collections
//   exactly as the start step would collect them from its subtree.

#include "app/lint_level.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/lint_checks.h"
#include "core/in_game_mission_controller.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/document.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

std::string DisplayName(AssetLibrary& library, const fs::path& file) {
  std::string name = library.NameOfFile(file);
  return name.empty() ? file.string() : name + ".json";
}

// Index of the Map component on the template's root, or -1.
int MapComponentIndex(const Template& tmpl) {
  if (tmpl.IsScene() || tmpl.Roots().empty()) return -1;
  const auto& components = tmpl.Roots()[0].components;
  for (size_t i = 0; i < components.size(); ++i)
    if (components[i].type && components[i].type->name == Map::kTypeName) return static_cast<int>(i);
  return -1;
}

// A copy of the level in a world of its own, created (Awake run, as in play) but never started. Its
// log lines are kept off the console, whose stdout carries lint's faults.
class ScratchLevel {
 public:
  ScratchLevel(AssetLibrary& library, const Template& tmpl) {
    library.MakeCurrent();  // in the scratch world, which starts with the default library
    GameObject* root = library.Instantiate(tmpl);
    map_ = root ? root->GetComponent<Map>() : nullptr;
  }
  Map* map() const { return map_; }

 private:
  Log::ConsoleMute console_;
  LogCapture quiet_;
  World world_;
  Map* map_ = nullptr;
};

}  // namespace

std::vector<std::string> LevelDocumentFaults(AssetLibrary& library, const fs::path& file, bool requireMap) {
  std::vector<std::string> faults;
  std::vector<std::string> ignored;  // a bad document is reported by its own validation
  std::shared_ptr<const Template> tmpl = library.LoadTemplateFile(file, ignored);
  if (!tmpl || tmpl->IsScene()) return faults;
  int index = MapComponentIndex(*tmpl);
  if (index < 0) {
    if (requireMap)
      faults.push_back(FaultLine(DisplayName(library, file), "/components",
                                 "a level document needs a Map component at its root"));
    return faults;
  }
  ScratchLevel level(library, *tmpl);
  if (!level.map()) return faults;
  const std::string where = "/components/" + std::to_string(index) + "/Map/";
  for (const std::string& fault : level.map()->StoredCollectionFaults()) {
    size_t colon = fault.find(": ");
    faults.push_back(FaultLine(DisplayName(library, file), where + fault.substr(0, colon),
                               "stored collection disagrees with the level's subtree (" +
                                   fault.substr(colon + 2) + ")"));
  }
  return faults;
}

std::vector<std::string> CatalogueEntryFaults(AssetLibrary& library, const ReferenceData& catalogue,
                                              const std::string& catalogueFile, int level) {
  std::vector<std::string> faults;
  const std::string* found = catalogue.TemplateNameOf(level);
  if (!found) {
    faults.push_back(FaultLine(catalogueFile, "/fields/stringOfMaps",
                               "level " + std::to_string(level) + " is not in the catalogue (levels 1 to " +
                                   std::to_string(catalogue.LevelCount()) + ")"));
    return faults;
  }
  const std::string& entry = *found;
  const std::string at = "/fields/stringOfMaps/" + std::to_string(level - 1);
  auto fault = [&](const std::string& reason) { faults.push_back(FaultLine(catalogueFile, at, reason)); };
  std::vector<std::string> templateFaults;
  std::shared_ptr<const Template> tmpl = library.LoadTemplate(entry, templateFaults);
  if (!tmpl) {
    fault("level " + std::to_string(level) + " names '" + entry + "', which is not a good level template");
    return faults;
  }
  if (MapComponentIndex(*tmpl) < 0) {
    fault("'" + entry + "' has no Map at its root");
    return faults;
  }
  ScratchLevel copy(library, *tmpl);
  Map* map = copy.map();
  if (!map) return faults;
  if (map->mapOrder != level)
    fault("'" + entry + "' is level " + std::to_string(level) + " but its Map's mapOrder is " +
          std::to_string(map->mapOrder));
  if (!map->inGameMission)
    fault("'" + entry + "' has no mission set (inGameMission)");
  else if (map->inGameMission->mapOrder != level)
    fault("'" + entry + "' is level " + std::to_string(level) + " but its mission set's mapOrder is " +
          std::to_string(map->inGameMission->mapOrder));
  else if (map->inGameMission->inGameMissions.size() != InGameMissionController::kMissionCount)
    fault("'" + entry + "' has a mission set of " + std::to_string(map->inGameMission->inGameMissions.size()) +
          " missions, not " + std::to_string(InGameMissionController::kMissionCount));
  return faults;
}

namespace {

void CheckCatalogue(AssetLibrary& library, const fs::path& file, std::vector<std::string>& faults) {
  std::string name = library.NameOfFile(file);
  if (name.empty()) return;
  std::vector<std::string> ignored;
  auto catalogue = std::dynamic_pointer_cast<ReferenceData>(library.LoadAsset(name, ignored));
  if (!catalogue) return;
  for (int level = 1; level <= catalogue->LevelCount(); ++level)
    for (std::string& f : CatalogueEntryFaults(library, *catalogue, name + ".json", level))
      faults.push_back(std::move(f));
}

// A level document by its place: under levels/ of the root, or in a folder named levels outside it.
bool IsLevelFile(AssetLibrary& library, const fs::path& file) {
  std::string name = library.NameOfFile(file);
  if (!name.empty()) return name.rfind("levels/", 0) == 0;
  return fs::absolute(file).parent_path().filename() == "levels";
}

// Files under these folders of the root are data of other formats, not documents.
bool IsDataFile(AssetLibrary& library, const fs::path& file) {
  std::string name = library.NameOfFile(file);
  return name.rfind("config/", 0) == 0 || name.rfind("anims/", 0) == 0;
}

LintCheck levels{"levels", [](AssetLibrary& library, const std::vector<fs::path>& files) {
  std::vector<std::string> faults;
  for (const fs::path& file : files) {
    if (IsDataFile(library, file)) continue;
    CheckCatalogue(library, file, faults);
    for (std::string& f : LevelDocumentFaults(library, file, IsLevelFile(library, file)))
      faults.push_back(std::move(f));
  }
  return faults;
}};

}  // namespace
}  // namespace sluice
