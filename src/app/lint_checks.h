#pragma once
// Checks that `sluice lint` runs over the documents it was given, after validating each of them on
// its own: rules that span documents or need the game's types (a catalogue naming a missing level,
// a level whose stored collections disagree with its subtree). Each check registers itself from its
// own file:
//
//   static LintCheck levels{"levels", [](AssetLibrary& library, const std::vector<fs::path>& files) {
//     return faults;   // lines `FILE: JSON-POINTER: reason`
//   }};

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sluice {

class AssetLibrary;

using LintCheckFn =
    std::function<std::vector<std::string>(AssetLibrary& library, const std::vector<std::filesystem::path>& files)>;

struct LintCheck {
  LintCheck(std::string name, LintCheckFn check);
};
// The registered checks, in registration order.
std::vector<std::pair<std::string, LintCheckFn>>& LintChecks();

}  // namespace sluice
