// Physics queries: the point query along the view axis, circle overlaps, their order, masks,
// triggers, and seeing the scene as it is now (no step needed).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

namespace sluice {
namespace {

// Builds small scenes of named objects and compares the names that physics queries return with an
// expected list, so order and repeats count as much as membership. The helpers create an object
// with one collider, or run a query through the static Physics functions and turn its result into
// names. Those functions take no world, so it matters which world is current. Gravity is zero, and
// apart from one Step after a Destroy the tests query without stepping.
class PhysicsQueryTest : public ::testing::Test {
 protected:
  // The names for layers 3 and 8 let a test build a mask with MaskOf. Ensure is what gives this
  // world its physics; the last test shows a world that never had the call.
  void SetUp() override {
    PhysicsLayers layers;
    layers.SetName(1, "TransparentFX");
    layers.SetName(3, "Mouth");
    layers.SetName(8, "Lavie");
    PhysicsSettings settings;
    settings.gravity = {0, 0};
    PhysicsLayers::SetCurrent(layers, settings);
    PhysicsWorld::Ensure(world);
  }

  // The size is the full width and height: a box at x = 1.5 with size 1 has its left edge at x =
  // 1.
  GameObject* Box(const std::string& name, Vec3 pos, Vec2 size, int layer = 0) {
    GameObject* o = world.CreateObject(name);
    o->SetPosition(pos);
    o->SetLayer(layer);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  GameObject* Circle(const std::string& name, Vec3 pos, float radius, int layer = 0) {
    GameObject* o = world.CreateObject(name);
    o->SetPosition(pos);
    o->SetLayer(layer);
    o->AddComponent<CircleCollider>()->SetRadius(radius);
    return o;
  }
  static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.Object().Name());
    return out;
  }
  static std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->Owner().Name());
    return out;
  }
  // The ray starts at z = -10 and runs 100 units along +z, so it covers z from -10 to 90. An
  // object at z = 0 is therefore hit at distance 10.
  std::vector<std::string> ViewRay(Vec2 at, uint32_t mask = Physics::kAllLayers) {
    return Names(Physics::RaycastAll({at.x, at.y, -10}, {0, 0, 1}, 100, mask));
  }
  std::vector<std::string> Around(Vec2 at, float r, uint32_t mask = Physics::kAllLayers) {
    return Names(Physics::OverlapCircle(at, r, mask));
  }

  World world;
};

TEST_F(PhysicsQueryTest, ViewRayFindsEveryColliderUnderThePointNearestFirstThenInCreationOrder) {
  // Created out of spatial order so that the physics engine's tree order would differ.
  Box("far", {0.2f, 0, 5}, {2, 2});
  Box("a", {0, 0, 0}, {1, 1});
  Circle("b", {0.3f, 0.1f, 0}, 0.5f)->GetComponent<Collider>()->SetTrigger(true);
  Box("c", {-0.2f, 0, 0}, {1, 3}, 3);
  Box("behind the camera", {0, 0, -20}, {4, 4});
  Box("beyond 100 units", {0, 0, 95}, {4, 4});
  Box("beside", {3, 0, 0}, {1, 1});

  // a, b and c all lie at z = 0 and tie at distance 10, so creation order decides; far was created
  // first but lies at distance 15. The trigger b counts as a hit, while the boxes at z = -20 and z
  // = 95 are outside the ray.
  EXPECT_EQ(ViewRay({0.1f, 0}), (std::vector<std::string>{"a", "b", "c", "far"}));
  // The grab mask of the input controller: layers 0, 1 and 3.
  EXPECT_EQ(ViewRay({0.1f, 0}, 0b1011), (std::vector<std::string>{"a", "b", "c", "far"}));
  EXPECT_EQ(ViewRay({0.1f, 0}, 1u << 3), (std::vector<std::string>{"c"}));
  EXPECT_EQ(ViewRay({0.1f, 0}, ~(1u << 3)), (std::vector<std::string>{"a", "b", "far"}));
  EXPECT_EQ(ViewRay({-0.2f, 1.2f}), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(ViewRay({10, 10}).empty());

  auto hits = Physics::RaycastAll({0.1f, 0, -10}, {0, 0, 2}, 100);  // direction need not be unit
  ASSERT_EQ(hits.size(), 4u);
  // Distances are in world units even though the direction has length 2: 10 and 15, where counting
  // in direction lengths would give 5 and 7.5.
  EXPECT_FLOAT_EQ(hits[0].distance, 10);
  EXPECT_FLOAT_EQ(hits[3].distance, 15);
  EXPECT_FLOAT_EQ(hits[3].point.x, 0.1f);
  EXPECT_FLOAT_EQ(hits[3].point.z, 5);
}

TEST_F(PhysicsQueryTest, RayAlongThePlaneHitsWhatItsSegmentTouches) {
  Box("start inside", {0, 0, 0}, {1, 1});
  Box("on the way", {3, 0, 7}, {1, 1});
  Box("past the end", {7, 0, 0}, {1, 1});
  // The direction has no z component, and the box at z = 7 still counts. It spans x from 2.5 to
  // 3.5, which gives distance 2.5; a ray that starts inside a box reports 0; the last box begins
  // at 6.5, past the segment's end at 5.
  auto hits = Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 5);
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"start inside", "on the way"}));
  EXPECT_FLOAT_EQ(hits[0].distance, 0);
  EXPECT_NEAR(hits[1].distance, 2.5f, 1e-4f);
}

TEST_F(PhysicsQueryTest, CircleOverlapIsExactAtTheEdges) {
  // A box's edge at x = 1 and a circle's rim at x = -1; the query circle of radius 0.3 at the origin
  // shifted by the gap. The physics engine's collision skin (0.01 around polygons) must not count.
  struct Case {
    const char* what;
    Vec2 center;
    bool box, circle;
  };
  Box("box", {1.5f, 0, 0}, {1, 1});
  Circle("circle", {-1.5f, 0, 0}, 0.5f);
  // In the last two cases the box's corner is at (1, 0.5). Offsets of 0.20506 on both axes are
  // 0.29 away, and offsets of 0.2192 are 0.31 away. The second is within 0.3 on each axis alone,
  // so a test against a box merely grown by the radius would wrongly report it.
  for (const Case& c : {Case{"0.005 short of the box", {0.695f, 0}, false, false},
                        Case{"0.005 into the box", {0.705f, 0}, true, false},
                        Case{"0.005 short of the circle", {-0.695f, 0}, false, false},
                        Case{"0.005 into the circle", {-0.705f, 0}, false, true},
                        Case{"inside the box", {1.5f, 0.2f}, true, false},
                        Case{"0.29 off the box's corner", {1 - 0.20506f, 0.5f + 0.20506f}, true, false},
                        Case{"0.31 off the box's corner", {1 - 0.2192f, 0.5f + 0.2192f}, false, false}}) {
    auto found = Around(c.center, 0.3f);
    EXPECT_EQ(std::find(found.begin(), found.end(), "box") != found.end(), c.box) << c.what;
    EXPECT_EQ(std::find(found.begin(), found.end(), "circle") != found.end(), c.circle) << c.what;
  }
}

TEST_F(PhysicsQueryTest, CircleOverlapListsEachColliderOnceInCreationOrderWithinTheMask) {
  GameObject* figure = world.CreateObject("figure");
  auto* capsule = figure->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.4f);
  capsule->SetHeight(2);
  capsule->SetTrigger(true);
  Circle("droplet", {0.2f, 0.9f, 0}, 0.1f, 8);
  Box("mouth", {-0.1f, 0.5f, 0}, {0.2f, 0.2f}, 3);
  GameObject* concave = world.CreateObject("concave");
  concave->AddComponent<PolygonCollider>()->SetPath(
      std::vector<Vec2>{{-1, -1}, {1, -1}, {1, 1}, {0.5f, 1}, {0.5f, -0.5f}, {-1, -0.5f}});

  // The circle reaches the capsule's cap and body, the droplet, the mouth and the polygon's column.
  EXPECT_EQ(Around({0.2f, 0.6f}, 0.4f), (std::vector<std::string>{"figure", "droplet", "mouth", "concave"}));
  EXPECT_EQ(Around({0.2f, 0.6f}, 0.4f, PhysicsLayers::MaskOf({"Lavie", "Mouth"})),
            (std::vector<std::string>{"droplet", "mouth"}));
  // In the polygon's notch nothing of it is found.
  EXPECT_EQ(Around({-0.3f, 0.3f}, 0.05f), (std::vector<std::string>{"figure"}));
  EXPECT_FALSE(concave->GetComponent<Collider>()->OverlapPoint({-0.5f, 0.5f}));
  EXPECT_TRUE(concave->GetComponent<Collider>()->OverlapPoint({0.8f, 0.8f}));
}

TEST_F(PhysicsQueryTest, QueriesSeeTheSceneAsItIsNowWithoutAStep) {
  GameObject* mouth = Box("mouth", {0, 0, 0}, {0.5f, 0.5f});
  EXPECT_EQ(Around({0, 0}, 0.1f), (std::vector<std::string>{"mouth"})) << "created this frame";

  mouth->SetPosition({5, 0, 0});
  EXPECT_TRUE(Around({0, 0}, 0.1f).empty()) << "moved by code";
  EXPECT_EQ(Around({5, 0}, 0.1f), (std::vector<std::string>{"mouth"}));

  mouth->SetRotationZ(45);  // a diamond now: its corner reaches 0.354 along x
  // Half the diagonal is 0.25 * 1.414 = 0.354, so the corner lies at x = 5.354. Unrotated, the
  // edge is at 5.25 and the same point is clear.
  EXPECT_EQ(Around({5.34f, 0}, 0.001f), (std::vector<std::string>{"mouth"}));
  mouth->SetRotationZ(0);
  EXPECT_TRUE(Around({5.34f, 0}, 0.001f).empty());

  mouth->SetLocalScale({4, 1, 1});
  EXPECT_EQ(Around({5.9f, 0}, 0.001f), (std::vector<std::string>{"mouth"})) << "scaled";

  GameObject* parent = world.CreateObject("pipe");
  mouth->SetParent(parent);
  parent->SetPosition({-5, 0, 0});
  EXPECT_EQ(Around({0, 0}, 0.1f), (std::vector<std::string>{"mouth"})) << "moved with its new parent";

  mouth->SetActive(false);
  EXPECT_TRUE(Around({0, 0}, 0.1f).empty()) << "inactive";
  mouth->SetActive(true);
  mouth->GetComponent<Collider>()->SetEnabled(false);
  EXPECT_TRUE(Around({0, 0}, 0.1f).empty()) << "collider disabled";
  mouth->GetComponent<Collider>()->SetEnabled(true);
  EXPECT_EQ(Around({0, 0}, 0.1f), (std::vector<std::string>{"mouth"}));

  mouth->SetLayer(3);
  EXPECT_TRUE(Around({0, 0}, 0.1f, 1u << 0).empty()) << "layer changed";
  EXPECT_EQ(Around({0, 0}, 0.1f, 1u << 3), (std::vector<std::string>{"mouth"}));

  world.Destroy(mouth);
  EXPECT_EQ(Around({0, 0}, 0.1f, 1u << 3), (std::vector<std::string>{"mouth"})) << "until the end of the frame";
  // Destroy leaves the object in the scene until the frame ends, so this Step is what removes it.
  world.Step(0.001f);
  EXPECT_TRUE(Around({0, 0}, 0.1f).empty());
}

TEST_F(PhysicsQueryTest, CircleScalesWithTheLargerAxis) {
  GameObject* o = Circle("droplet", {0, 0, 0}, 0.5f);
  // The radius becomes 0.5 * 0.6 = 0.3 in every direction; the x scale alone would give 0.1.
  o->SetLocalScale({0.2f, 0.6f, 1});
  EXPECT_EQ(Around({0.29f, 0}, 0.001f), (std::vector<std::string>{"droplet"}));
  EXPECT_TRUE(Around({0.31f, 0}, 0.001f).empty());
}

TEST_F(PhysicsQueryTest, AWorldWithoutPhysicsFindsNothing) {
  World other;
  GameObject* o = other.CreateObject("mouth");
  o->AddComponent<BoxCollider>();
  EXPECT_TRUE(Physics::OverlapCircle({0, 0}, 1).empty());
  EXPECT_TRUE(Physics::RaycastAll({0, 0, -10}, {0, 0, 1}, 100).empty());
  // The second world is destroyed at the end of this test, so the fixture's world is made current
  // while both still exist.
  world.MakeCurrent();
}

}  // namespace
}  // namespace sluice
