#pragma once
// Readies what the main menu's Play button needs while the menu shows, so that the tap only builds
// the level: the frontier level's documents read and compiled (the asset library keeps them) and the
// backdrop that the level's load switches to rasterized and uploaded (the renderer's atlas keeps it).
// Nothing when the world has no game (no Game or catalogue).

namespace sluice {

class World;

void WarmFrontierLevel(World& world);

}  // namespace sluice
