#pragma once
// Starting a level in the game scene, shared by `sluice sim --level` and `sluice shot --level`: after
// the game scene has loaded, one start frame runs (the controllers' first-frame steps), then the level
// is loaded through Game::LoadMap, with the main menu (shown by the start frame once the tutorial has
// been played) put away at once.

#include <string>

namespace sluice {

class World;

struct LevelChoice {
  int level = 0;              // a catalogued level (1-based)
  std::string levelTemplate;  // or a level document outside the catalogue, played as the level of its mapOrder

  bool Wanted() const { return level > 0 || !levelTemplate.empty(); }
};

struct StartedLevel {
  int mapOrder = 0;          // the level number the map was loaded as
  std::string templateName;  // the document it was loaded from (a resource name or a file path)
};

// Loads the chosen level into `world`, whose game scene is loaded. `who` prefixes the errors it logs
// ("sim: level 99 is not in the catalogue ..."). `started` is filled as soon as the level is resolved,
// so it names the level even when LoadMap then fails. False when the scene has no Game, the level is
// not in the catalogue, the level fails lint's level checks (app/lint_level.h; their fault lines are
// logged) or the map did not load.
bool StartLevelInGameScene(World& world, const LevelChoice& choice, const std::string& who, StartedLevel& started);

}  // namespace sluice
