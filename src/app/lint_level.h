#pragma once
// The level checks of `sluice lint` (lint_level.cpp). `sim --level` and `sim --template` run the same
// checks on the level they are about to play, so that they refuse what lint would, with lint's lines.
// Each function returns fault lines `FILE: JSON-POINTER: reason` (empty when all is well) and builds
// the levels it checks in scratch worlds of their own, never in the current one.

#include <filesystem>
#include <string>
#include <vector>

namespace sluice {

class AssetLibrary;
class ReferenceData;

// Level `level` (1-based) of a level catalogue: its entry (pointer /fields/stringOfMaps/INDEX of
// `catalogueFile`, the file faults name) must name a good level template whose root Map carries the
// level's number, as must the Map's mission set, which holds three missions. A level the catalogue
// does not have is a fault at /fields/stringOfMaps. The entry's own document faults are not included.
std::vector<std::string> CatalogueEntryFaults(AssetLibrary& library, const ReferenceData& catalogue,
                                              const std::string& catalogueFile, int level);

// The faults lint finds in a good level document beyond those of loading it: its stored collections
// must agree with its subtree; with `requireMap`, a template without a Map at its root is a fault
// too (at /components). A document that does not load, or is not an object template, gives none.
std::vector<std::string> LevelDocumentFaults(AssetLibrary& library, const std::filesystem::path& file,
                                             bool requireMap);

}  // namespace sluice
