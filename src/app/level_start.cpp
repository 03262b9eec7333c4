#include "app/level_start.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/lint_level.h"
#include "core/game.h"
#include "core/map.h"
#include "core/reference_data.h"
#include "engine/assets.h"
#include "engine/document.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/panel.h"
#include "engine/world.h"
#include "ui/main_menu_ui.h"

namespace sluice {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

// The level number a level document carries in its Map (1 when it names none).
int MapOrderOf(const Template& tmpl) {
  if (tmpl.IsScene() || tmpl.Roots().empty()) return 1;
  for (const ComponentSpec& entry : tmpl.Roots()[0].components) {
    if (!entry.type || entry.type->name != Map::kTypeName) continue;
    for (const FieldValue& f : entry.fields)
      if (f.field->name == "mapOrder" && f.value.integer >= 1) return static_cast<int>(f.value.integer);
  }
  return 1;
}

// Logs the fault lines (and `summary`, when given); true when there were none.
bool Clean(const std::vector<std::string>& faults, const std::string& summary = "") {
  if (faults.empty()) return true;
  for (const std::string& f : faults) Log::Error(f);
  if (!summary.empty()) Log::Error(summary);
  return false;
}

void Append(std::vector<std::string>& to, std::vector<std::string> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

bool StartLevelInGameScene(World& world, const LevelChoice& choice, const std::string& who, StartedLevel& started) {
  Game* game = Game::Instance.Get();
  if (!game) {
    Log::Error(who + ": the scene has no Game to load a level with");
    return false;
  }
  PhysicsWorld::Ensure(world);  // levels are built with overlap queries and spray droplets
  world.Step(kFrameSeconds);    // the start frame: Game::Start and the other first-frame steps

  // A level is refused, with lint's fault lines, when lint would find it faulty.
  AssetLibrary& library = AssetLibrary::Current();
  std::vector<std::string> faults;
  int mapOrder = choice.level;
  std::string name;
  if (!choice.levelTemplate.empty()) {
    std::filesystem::path file = std::filesystem::absolute(choice.levelTemplate);
    std::shared_ptr<const Template> tmpl = library.LoadTemplateFile(file, faults);
    if (tmpl) Append(faults, LevelDocumentFaults(library, file, true));
    if (!Clean(faults, who + ": '" + choice.levelTemplate + "' is not a good level document")) return false;
    mapOrder = MapOrderOf(*tmpl);
    name = file.string();
    // The level is played as the catalogue's level of its own number, so everything keyed by the
    // number (missions, stars, the event) behaves as for a catalogued level.
    auto catalogue = std::make_shared<ReferenceData>();
    if (game->referenceData) catalogue->stringOfMaps = game->referenceData->stringOfMaps;
    if (catalogue->LevelCount() < mapOrder) catalogue->stringOfMaps.resize(static_cast<size_t>(mapOrder));
    catalogue->stringOfMaps[static_cast<size_t>(mapOrder - 1)] = name;
    game->referenceData = AssetRef<ReferenceData>(catalogue);
  } else {
    const ReferenceData* catalogue = game->referenceData.Get();
    if (!catalogue) {
      Log::Error(who + ": the scene's Game has no level catalogue (referenceData)");
      return false;
    }
    if (const std::string* entry = catalogue->TemplateNameOf(mapOrder)) {
      name = *entry;
      started.mapOrder = mapOrder;
      started.templateName = name;
      library.LoadTemplate(name, faults);  // the level document's own faults come first
    }
    Append(faults, CatalogueEntryFaults(library, *catalogue, catalogue->AssetName() + ".json", mapOrder));
    if (faults.empty()) Append(faults, LevelDocumentFaults(library, library.FileOf(name), false));
    if (!Clean(faults)) return false;
  }

  started.mapOrder = mapOrder;
  started.templateName = name;
  // The level is entered as the menu's play button enters one, and at once: a menu shown by the start
  // frame would otherwise cover the level and catch its touches while it fades out.
  for (MainMenuUI* menu : world.FindObjectsOfType<MainMenuUI>()) {
    if (!menu->canClick) continue;
    menu->Hide();
    if (Panel* panel = menu->panel.Get()) panel->Owner().SetActive(false);
  }
  game->LoadMap(mapOrder);
  if (!game->currentPlayingMap) {
    Log::Error(who + ": level " + std::to_string(mapOrder) + " did not load");
    return false;
  }
  return true;
}

}  // namespace sluice
