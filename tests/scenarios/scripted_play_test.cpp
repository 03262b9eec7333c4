// Scripted play on a real level through `sluice sim --input`: the pointer script grabs level 2's
// elastic pipe by its head, which starts plugged into FixedPipeB, and the report says where the pipe
// ended up, what the game counted and which liquid every mouth carries afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "engine/json_value.h"
#include "support/run_sluice.h"

namespace sluice {
namespace {

using testing_support::CommandRun;
using testing_support::RunSluice;

TEST(ScriptedPlay, Level2PipeUnpluggedAndPluggedBack) {
  // Level 2: the head sits at (-6, 3.025) in FixedPipeB/Up, the tail in FixedPipeA/Down under the
  // poison tank; FixedPipeB/Down is fed through the pipe.
  struct Case {
    const char* name;
    const char* script;
    const char* status;
    const char* head;  // the mouth the head is plugged into, or nullptr
    int statusChanges;
    int connections;
    const char* fixedPipeB;  // the liquid at FixedPipeB/Down after the run
  };
  const Case cases[] = {
      {"no touch", R"({"input": []})", "ca_hai_connect", "FixedPipeB/Up", 0, 0, "poison"},
      {"a tap unplugs and does not plug back",
       R"({"input": [{"t": 0.2, "down": [-6, 3.025]}, {"t": 0.2, "up": [-6, 3.025]}]})", "duoi_ong_connect",
       nullptr, 1, 0, "none"},
      {"dragged away and let go in the open",
       R"({"input": [{"t": 0.2, "down": [-6, 3.025]}, {"t": 0.6, "move": [-3.5, 2]}, {"t": 0.7, "up": [-3.5, 2]}]})",
       "duoi_ong_connect", nullptr, 1, 0, "none"},
      {"dragged away and back in",
       R"({"input": [{"t": 0.2, "down": [-6, 3.025]}, {"t": 0.6, "move": [-4, 2]},
                     {"t": 1.0, "move": [-6, 3.025]}, {"t": 1.1, "up": [-6, 3.025]}]})",
       "ca_hai_connect", "FixedPipeB/Up", 2, 1, "poison"},
  };
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("sluice_scripted_play_" + std::to_string(::getpid()) + ".json");
  for (const Case& c : cases) {
    std::ofstream(file) << c.script;
    CommandRun r = RunSluice("sim --level 2 --seconds 2 --seed 5 --input '" + file.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.out;
    std::optional<JsonValue> parsed = JsonValue::Parse(r.out);
    ASSERT_TRUE(parsed) << r.out;
    JsonValue& report = *parsed;
    EXPECT_TRUE(report["errors"].Items().empty()) << c.name << "\n" << r.out;

    ASSERT_EQ(report["pipes"].Size(), 1u) << c.name;
    const JsonValue& pipe = report["pipes"].At(0);
    EXPECT_EQ(pipe.Find("status")->AsString(), c.status) << c.name;
    EXPECT_EQ(pipe.Find("duoiOng")->AsString(), "FixedPipeA/Down") << c.name;
    if (c.head) EXPECT_EQ(pipe.Find("dauOng")->AsString(), c.head) << c.name;
    else EXPECT_TRUE(pipe.Find("dauOng")->IsNull()) << c.name;

    EXPECT_EQ(report["statusChanges"].AsInt(), c.statusChanges) << c.name;
    EXPECT_EQ(report["connectCount"].AsInt(), c.connections) << c.name;
    ASSERT_EQ(report["connections"].Size(), static_cast<size_t>(c.connections)) << c.name;
    if (c.connections) {
      const JsonValue& made = report["connections"].At(0);
      EXPECT_NEAR(made.Find("t")->AsNumber(), 1.1, 1.0 / 60) << c.name;
      EXPECT_EQ(made.Find("end")->AsString(), "ElasticPipe1/Head") << c.name;
      EXPECT_EQ(made.Find("mouth")->AsString(), "FixedPipeB/Up") << c.name;
    }

    std::map<std::string, std::string> spray;
    for (const JsonValue& m : report["mouths"].Items()) spray[m.Find("path")->AsString()] = m.Find("spray")->AsString();
    EXPECT_EQ(spray["FixedPipeB/Down"], c.fixedPipeB) << c.name;
    EXPECT_EQ(spray["ElasticPipe1/Head"], "poison") << c.name << ": the pipe carries the tank's liquid either way";
    EXPECT_EQ(spray["FixedPipeC/Down"], "acid") << c.name << ": the acid side is untouched";
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace sluice
