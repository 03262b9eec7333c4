// The lint and sim commands, run through the built executable: exit codes, fault lines, and the
// JSON report of a headless run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/json_value.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

namespace fs = std::filesystem;

using testing_support::CommandRun;
using testing_support::RunSluice;

const fs::path kLintRoot = fs::path(SLUICE_TEST_DIR) / "app" / "fixtures" / "lint";
std::string Assets() { return "--assets '" + kLintRoot.string() + "' "; }

TEST(LintCommand, ExitCodesAndFaultLines) {
  CommandRun good = RunSluice("lint " + Assets() + "'" + (kLintRoot / "scenes/Good.json").string() + "'");
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_EQ(good.out, "");

  CommandRun bad = RunSluice("lint " + Assets() + "'" + (kLintRoot / "scenes/Bad.json").string() + "'");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out,
            "scenes/Bad.json: /objects/1/components/0: unknown component type 'NoSuchComponent'\n"
            "scenes/Bad.json: /objects/2/position/1: expected a number, got string \"1\"\n"
            "scenes/Bad.json: /objects/0/override/WeatherController/weather/0/ref: no object at 'Hail' "
            "(the scene has no root object 'Hail')\n");

  CommandRun all = RunSluice("lint " + Assets());  // every document under the root (config/ only for syntax)
  EXPECT_EQ(all.exitCode, 1);
  EXPECT_EQ(all.out, bad.out);

  CommandRun missing = RunSluice("lint " + Assets() + "no/such/file.json");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "no/such/file.json: : file not found\n");
}

TEST(LintCommand, TheRepositorysAssetsAreClean) {
  CommandRun r = RunSluice("lint");
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST(SimCommand, RunsASceneHeadlessAndReportsJson) {
  CommandRun r = RunSluice("sim " + Assets() + "--scene '" + (kLintRoot / "scenes/Good.json").string() +
                           "' --frames 30 --seed 7");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  auto report = JsonValue::Parse(r.out);
  ASSERT_TRUE(report) << r.out;
  EXPECT_EQ((*report)["scene"].AsString(), "Good");
  EXPECT_TRUE((*report)["loaded"].AsBool());
  EXPECT_EQ((*report)["seed"].AsInt(), 7);
  EXPECT_EQ((*report)["frames"].AsInt(), 30);
  EXPECT_NEAR((*report)["gameTime"].AsNumber(), 0.5, 1e-5);
  EXPECT_EQ((*report)["objects"].AsInt(), 6);
  EXPECT_TRUE((*report)["warnings"].IsArray());
  EXPECT_EQ((*report)["errors"].Size(), 0u);

  // By resource name, and the same seed gives the same report.
  CommandRun again = RunSluice("sim " + Assets() + "--scene scenes/Good --frames 30 --seed 7");
  EXPECT_EQ(again.out, r.out);
}

// The level is checked as lint checks it before it is played, in a scratch world that keeps quiet:
// the console stays off for the whole run, so the output (stderr merged) is the report and nothing else.
TEST(SimCommand, ALevelRunPrintsOnlyItsReport) {
  CommandRun r = RunSluice("sim --level 1 --frames 5 --seed 1", /*mergeStderr=*/true);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(JsonValue::Parse(r.out)) << r.out;
}

TEST(SimCommand, ABadSceneIsReportedNotRun) {
  CommandRun r = RunSluice("sim " + Assets() + "--scene scenes/Bad --frames 10");
  EXPECT_EQ(r.exitCode, 1);
  auto report = JsonValue::Parse(r.out);
  ASSERT_TRUE(report) << r.out;
  EXPECT_FALSE((*report)["loaded"].AsBool());
  EXPECT_EQ((*report)["frames"].AsInt(), 0);
  EXPECT_EQ((*report)["objects"].AsInt(), 0);
  ASSERT_EQ((*report)["errors"].Size(), 3u);
  EXPECT_EQ((*report)["errors"].At(0).AsString(),
            "scenes/Bad.json: /objects/1/components/0: unknown component type 'NoSuchComponent'");
}

}  // namespace
}  // namespace sluice
