// The `state` section of the sim report: a hash of the bodies, the mouths' liquid sets and the store
// that two runs with one seed agree on and a change of seed (spraying droplets draw random jitter) or of
// stored data changes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/json_value.h"
#include "engine/store.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

using testing_support::CommandRun;
using testing_support::RunSluice;

// The report's state of one run; fails the test when the run or its report is bad.
JsonValue State(const std::string& args) {
  CommandRun r = RunSluice("sim " + args);
  EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.out;
  std::optional<JsonValue> report = JsonValue::Parse(r.out);
  if (!report || !report->Contains("state")) {
    ADD_FAILURE() << args << ": no state in the report\n" << r.out;
    return JsonValue::Object();
  }
  return (*report)["state"];
}

TEST(StateHash, OneSeedOneHashTwoSeedsTwo) {
  // Level 1 sprays from its start: its droplets scatter by the random stream.
  const std::string level = "--level 1 --seconds 2 --seed ";
  JsonValue first = State(level + "1");
  JsonValue again = State(level + "1");
  JsonValue other = State(level + "2");
  EXPECT_EQ(first["hash"].AsString().size(), 16u);
  EXPECT_EQ(first["hash"].AsString(), again["hash"].AsString());
  EXPECT_NE(first["hash"].AsString(), other["hash"].AsString());
  EXPECT_GT(first["bodies"].AsInt(), 0);
  EXPECT_GT(first["mouths"].AsInt(), 0);
  EXPECT_GT(first["storeKeys"].AsInt(), 0);
  EXPECT_NE(first["hash"].AsString(), State("--level 1 --seconds 2.5 --seed 1")["hash"].AsString());
}

TEST(StateHash, StoredDataCounts) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("sluice-state-hash-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string scene = "--scene scenes/Sandbox --frames 0 --seed 1 --data-dir '" + dir.string() + "'";
  const std::string empty = State(scene)["hash"].AsString();
  PrefStore::Open(dir)->SetInt("Coin", 5);
  JsonValue stored = State(scene);
  EXPECT_EQ(stored["storeKeys"].AsInt(), 1);
  EXPECT_NE(stored["hash"].AsString(), empty);
  PrefStore::Open(dir)->SetInt("Coin", 6);
  EXPECT_NE(State(scene)["hash"].AsString(), stored["hash"].AsString());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sluice
