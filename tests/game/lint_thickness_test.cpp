// `sluice lint` and the thickness rule: static colliders that droplets reach are at least 1.2 world
// units thick. The fixture root has one liquid on layer "Drop", which ignores "Mouth" and "Far".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_sluice.h"

namespace sluice {
namespace {

using testing_support::CommandRun;
using testing_support::RunSluice;

const std::string kRoot = (std::filesystem::path(SLUICE_TEST_DIR) / "game/thickness_fixtures").string();

CommandRun Lint(const std::string& file) { return RunSluice("lint --assets '" + kRoot + "' '" + kRoot + "/" + file + "'"); }

std::string Rule(const char* type, const char* thickness, const char* layer) {
  return std::string(type) + " is " + thickness + " world units thick; a static collider that droplets reach (layer '" +
         layer + "') must be at least 1.2";
}

// Walls.json: a thick floor, a thin rotated ledge, a small circle, a scaled capsule, a thin trigger,
// a thin box on a layer droplets ignore, a thin plank on a dynamic body, a polygon step with a thin
// tread, an L-shaped block of 1.2 arms, a thick prefab wall, the same wall squashed by its instance,
// and an instance of a prefab that is thin on its own.
TEST(ThicknessLint, ThinStaticCollidersThatDropletsReachAreRefused) {
  CommandRun r = Lint("scenes/Walls.json");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
            "scenes/Walls.json: /children/1/components/0: " + Rule("BoxCollider", "0.4", "Default") + "\n" +
            "scenes/Walls.json: /children/2/components/0: " + Rule("CircleCollider", "1", "Default") + "\n" +
            "scenes/Walls.json: /children/3/components/0: " + Rule("CapsuleCollider", "1", "Default") + "\n" +
            "scenes/Walls.json: /children/7/components/0: " + Rule("PolygonCollider", "0.6", "Default") + "\n" +
            "scenes/Walls.json: /children/10: " + Rule("BoxCollider", "0.6", "Glass") +
            " (object 'Slab' of prefab 'prefabs/Wall', as this instance makes it)\n" +
            "prefabs/ThinWall.json: /children/0/components/0: " + Rule("BoxCollider", "0.5", "Default") + "\n");
}

TEST(ThicknessLint, ThickGeometryPassesAndAThinPrefabIsReportedOnce) {
  CommandRun wall = Lint("prefabs/Wall.json");
  EXPECT_EQ(wall.exitCode, 0) << wall.out;
  EXPECT_EQ(wall.out, "");

  CommandRun all = RunSluice("lint --assets '" + kRoot + "'");
  EXPECT_EQ(all.exitCode, 1);
  const std::string thin = "prefabs/ThinWall.json: /children/0/components/0: ";
  size_t first = all.out.find(thin);
  ASSERT_NE(first, std::string::npos) << all.out;
  EXPECT_EQ(all.out.find(thin, first + 1), std::string::npos) << "the prefab's line is printed once";
}

}  // namespace
}  // namespace sluice
