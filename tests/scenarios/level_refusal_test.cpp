// `sim` refuses a level that `lint` finds faulty, with lint's fault lines and exit code 1; refusals of a
// level name the catalogue's file and the entry's pointer. Each case runs on a copy of the
// repository's asset root cut down to levels 1 to 3, with one document changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json_value.h"
#include "support/catalogue.h"
#include "support/run_sluice.h"
#include "support/temp_root.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;
using testing_support::CommandRun;
using testing_support::RunSluice;
using testing_support::TempRoot;
using Lines = std::vector<std::string>;

class LevelRefusal : public ::testing::Test {
 protected:
  std::string Assets() const { return "--assets '" + root.Path().string() + "' "; }
  std::string File(const std::string& name) const { return (root.Path() / name).string(); }

  // The errors of a refused `sim` run (exit code 1, the report still printed).
  Lines SimErrors(const std::string& args) {
    CommandRun r = RunSluice("sim " + Assets() + args + " --frames 1");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    std::optional<JsonValue> report = JsonValue::Parse(r.out);
    if (!report) {
      ADD_FAILURE() << "no report: " << r.out;
      return {};
    }
    Lines errors;
    for (const JsonValue& e : (*report)["errors"].Items()) errors.push_back(e.AsString());
    return errors;
  }
  // The lines `lint` prints for the whole asset root (exit code 1).
  Lines LintLines() {
    CommandRun r = RunSluice("lint " + Assets());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    Lines lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void Catalogue(const std::string& entries) const {
    root.Write("data/ReferenceData.json",
               R"({ "dataAsset": "ReferenceData", "fields": { "stringOfMaps": [)" + entries + "] } }");
  }

  testing_support::ThreeLevelAssets root;
};

TEST_F(LevelRefusal, CatalogueEntriesNameTheCatalogueAndTheEntry) {
  Catalogue("");
  EXPECT_EQ(SimErrors("--level 1"),
            Lines{"data/ReferenceData.json: /fields/stringOfMaps: level 1 is not in the catalogue (levels 1 to 0)"});

  Catalogue(R"("levels/Map_001", "levels/Missing", "data/HintParameter", "prefabs/droplets/Acid")");
  EXPECT_EQ(SimErrors("--level 2"),
            (Lines{"levels/Missing.json: : file not found",
                   "data/ReferenceData.json: /fields/stringOfMaps/1: level 2 names 'levels/Missing', which is not a good "
                   "level template"}));
  EXPECT_EQ(SimErrors("--level 3"),
            (Lines{"data/HintParameter.json: : a data asset, not a template",
                   "data/ReferenceData.json: /fields/stringOfMaps/2: level 3 names 'data/HintParameter', which is not a "
                   "good level template"}));
  const Lines noMap{"data/ReferenceData.json: /fields/stringOfMaps/3: 'prefabs/droplets/Acid' has no Map at its root"};
  EXPECT_EQ(SimErrors("--level 4"), noMap);
  // lint finds the same entries faulty.
  Lines lint = LintLines();
  EXPECT_NE(std::find(lint.begin(), lint.end(), noMap[0]), lint.end());
  EXPECT_NE(std::find(lint.begin(), lint.end(), SimErrors("--level 2")[1]), lint.end());
}

TEST_F(LevelRefusal, SimRefusesWhatLintFindsFaultyWithLintsLines) {
  // A level whose stored collections disagree with its subtree: it loads, but lint finds it faulty.
  std::ifstream in(root.Path() / "levels/Map_002.json");
  std::string level((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string stored = R"("moveablePipes": [)";
  size_t from = level.find(stored);
  ASSERT_NE(from, std::string::npos);
  from += stored.size();
  level.erase(from, level.find(']', from) - from);  // the stored list emptied
  root.Write("levels/Map_002.json", level);

  Lines lint = LintLines();
  ASSERT_FALSE(lint.empty());
  EXPECT_EQ(lint[0].rfind("levels/Map_002.json: /components/0/Map/moveablePipes: stored collection disagrees", 0), 0u)
      << lint[0];
  EXPECT_EQ(SimErrors("--level 2"), lint);

  // A value out of range: the document's own line first, then the catalogue's.
  root.Write("levels/Map_003.json", R"({ "name": "Map_003", "rotation": 1e308,
      "components": [ { "Map": { "mapOrder": 3, "inGameMission": { "asset": "missions/003" } } } ] })");
  EXPECT_EQ(SimErrors("--level 3"),
            (Lines{"levels/Map_003.json: /rotation: 1e+308 is out of range for float",
                   "data/ReferenceData.json: /fields/stringOfMaps/2: level 3 names 'levels/Map_003', which is not a good "
                   "level template"}));
}

TEST_F(LevelRefusal, ATemplateNeedsAMapAtItsRoot) {
  TempRoot outside;
  outside.Write("levels/NoMap.json", R"({ "name": "NoMap", "components": [] })");
  const std::string file = (outside.Path() / "levels/NoMap.json").string();
  const std::string noMap = file + ": /components: a level document needs a Map component at its root";
  EXPECT_EQ(SimErrors("--template '" + file + "'"), (Lines{noMap, "sim: '" + file + "' is not a good level document"}));

  // In a folder named levels, or under levels/ of the root, lint knows the document for a level and
  // says the same; elsewhere it is a good prefab.
  CommandRun lint = RunSluice("lint " + Assets() + "'" + file + "'");
  EXPECT_EQ(lint.exitCode, 1);
  EXPECT_EQ(lint.out, noMap + "\n");
  outside.Write("prefabs/NoMap.json", R"({ "name": "NoMap" })");
  EXPECT_EQ(RunSluice("lint " + Assets() + "'" + (outside.Path() / "prefabs/NoMap.json").string() + "'").exitCode, 0);
  root.Write("levels/Map_004.json", R"({ "name": "Map_004" })");
  EXPECT_EQ(LintLines(), Lines{"levels/Map_004.json: /components: a level document needs a Map component at its root"});
}

TEST_F(LevelRefusal, LintHoldsDataAssetsToTheirRanges) {
  root.Write("data/liquids/Acid.json", R"({ "dataAsset": "LiquidProperty",
      "fields": { "stringName": "Acid", "drag": 1e39, "scale": [3.4e38, 1, 1], "forceMultiplier": 30 } })");
  root.Write("data/liquids/Backwards.json", R"({ "dataAsset": "LiquidProperty", "fields": { "drag": -0.5 } })");
  Lines lint = LintLines();
  for (const std::string& line : {
           std::string("data/liquids/Acid.json: /fields/drag: 1e+39 is out of range for float"),
           std::string("data/liquids/Acid.json: /fields/scale/0: 3.4e+38 is out of range (above 0, up to 10000)"),
           std::string("data/liquids/Backwards.json: /fields/drag: -0.5 is out of range (0 to 10000)"),
       })
    EXPECT_NE(std::find(lint.begin(), lint.end(), line), lint.end()) << line;
}

}  // namespace
}  // namespace sluice
