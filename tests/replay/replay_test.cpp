// Every catalogued level, through the built executable: its stored plan (tests/scenarios/plans/NNN.json,
// written by scripts/solve-all) replayed by `sluice sim --input` wins with the solver's seed and the
// plan's connections, and the level left untouched for a minute of game time is not won. The cases
// are made from the catalogue when the tests are listed, one per level and kind, so that `ctest -j`
// spreads them over the cores.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/json_value.h"
#include "support/catalogue.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

using testing_support::CommandRun;
using testing_support::RunSluice;

const fs::path kCatalogue = testing_support::RepositoryAssets() / "data" / "ReferenceData.json";
const fs::path kPlans = fs::path(SLUICE_TEST_DIR) / "scenarios" / "plans";
// The seed the solver plays its trials with, and so the one its plans win with.
constexpr int kSolverSeed = 1;
// Game seconds a level is left alone without being won.
constexpr int kUntouchedSeconds = 60;
// Stands for "the catalogue could not be read", so that the failure shows as a case.
constexpr int kNoCatalogue = 0;

std::vector<int> CatalogueLevels() {
  const int count = testing_support::CatalogueLevelCount();
  if (count <= 0) return {kNoCatalogue};
  std::vector<int> levels;
  for (int level = 1; level <= count; ++level) levels.push_back(level);
  return levels;
}

std::string CaseName(const testing::TestParamInfo<int>& info) { return "Level" + testing_support::Padded(info.param); }

JsonValue Report(const CommandRun& r) {
  std::optional<JsonValue> parsed = JsonValue::Parse(r.out);
  EXPECT_TRUE(parsed) << r.out;
  return parsed ? *parsed : JsonValue::Object();
}

class StoredPlan : public testing::TestWithParam<int> {};
class Untouched : public testing::TestWithParam<int> {};

TEST_P(StoredPlan, Wins) {
  const int level = GetParam();
  ASSERT_NE(level, kNoCatalogue) << "no level catalogue at " << kCatalogue;
  const fs::path file = kPlans / (testing_support::Padded(level) + ".json");
  std::optional<JsonValue> plan = testing_support::ReadJsonFile(file);
  ASSERT_TRUE(plan && plan->IsObject()) << "level " << level << " has no stored plan " << file
                                        << " (scripts/solve-all writes it)";
  ASSERT_EQ((*plan)["level"].AsInt(), level) << file;
  const JsonValue& reach = (*plan)["reach"];
  const double seconds = reach.Find("seconds") ? reach.Find("seconds")->AsNumber() : 0;
  ASSERT_GT(seconds, 0) << file << ": no reach/seconds";

  const fs::path script = fs::temp_directory_path() / ("sluice_replay_" + std::to_string(::getpid()) + ".json");
  std::ofstream(script) << (*plan)["script"].Dump();
  CommandRun r = RunSluice("sim --level " + std::to_string(level) + " --seed " + std::to_string(kSolverSeed) +
                           " --seconds " + std::to_string(seconds) + " --input '" + script.string() + "'");
  fs::remove(script);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  JsonValue report = Report(r);
  EXPECT_EQ(report["outcome"].AsString(), "win") << "level " << level << ": the stored plan no longer wins\n"
                                                 << report.Dump(2);
  EXPECT_EQ(report["connectCount"].AsInt(), reach.Find("connections")->AsInt()) << "level " << level;
  EXPECT_TRUE(report["errors"].Items().empty()) << report["errors"].Dump();
}

TEST_P(Untouched, IsNotWon) {
  const int level = GetParam();
  ASSERT_NE(level, kNoCatalogue) << "no level catalogue at " << kCatalogue;
  CommandRun r = RunSluice("sim --level " + std::to_string(level) + " --seed " + std::to_string(kSolverSeed) +
                           " --seconds " + std::to_string(kUntouchedSeconds));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  JsonValue report = Report(r);
  EXPECT_NE(report["outcome"].AsString(), "win") << "level " << level << " wins without a move";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, StoredPlan, testing::ValuesIn(CatalogueLevels()), CaseName);
INSTANTIATE_TEST_SUITE_P(Catalogue, Untouched, testing::ValuesIn(CatalogueLevels()), CaseName);

}  // namespace
}  // namespace sluice
