// Values the physics adapter must never hand to Box2D: each of these once aborted the process on one
// of Box2D's assertions or turned the body's pose into NaN. Every case sets one bad value the way a
// document (a raw field store) or code at run time would, steps the world, and expects no abort, a
// finite pose for the moving body and one log line naming the object and the field.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace sluice {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Stores into a component's field by its document name, bypassing the setters (as a document does).
template <class V, class T>
void SetField(T* component, const char* name, V value) {
  const ComponentType* type = TypeRegistry::Get().FindComponent(T::kTypeName);
  ASSERT_NE(type, nullptr);
  const FieldInfo* field = type->fields->Find(name);
  ASSERT_NE(field, nullptr) << name;
  *static_cast<V*>(field->address(type->self(component))) = value;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Scene {
  World world;
  GameObject* floor = nullptr;
  GameObject* ball = nullptr;
  Rigidbody* body = nullptr;
  CircleCollider* circle = nullptr;

  Scene() {
    PhysicsWorld::Ensure(world);
    floor = world.CreateObject("floor");
    floor->SetPosition({0, -0.74f, 0});  // the ball rests on it from the first step
    floor->AddComponent<BoxCollider>()->SetSize({20, 1.2f});
    ball = world.CreateObject("ball");
    body = ball->AddComponent<Rigidbody>();
    circle = ball->AddComponent<CircleCollider>();
    circle->SetRadius(0.15f);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02f);
  }
};

struct BadValue {
  const char* name;
  // Applied before the first step (a document's value) or after one (code at run time).
  bool atRunTime;
  std::function<void(Scene&)> apply;
  // Words the line must contain: the object and the field.
  std::string object, field;
  LogLevel level = LogLevel::Error;
};

void PrintTo(const BadValue& c, std::ostream* os) { *os << c.name; }

class PhysicsGuardTest : public ::testing::TestWithParam<BadValue> {};

TEST_P(PhysicsGuardTest, ABadValueIsRefusedWithOneLineNeverAnAbort) {
  const BadValue& c = GetParam();
  LogCapture log;
  Scene s;
  if (c.atRunTime) s.Steps(1);
  c.apply(s);
  s.Steps(10);
  Physics::RaycastAll({0, 0, -10}, {0, 0, 1}, 100);
  Physics::OverlapCircle({0, 0}, 1);
  EXPECT_TRUE(Finite(s.ball->Position()));
  EXPECT_TRUE(std::isfinite(s.body->Velocity().x) && std::isfinite(s.body->Velocity().y));
  std::vector<const LogLine*> lines;
  for (const LogLine& l : log.Lines())
    if (l.level != LogLevel::Info) lines.push_back(&l);
  ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? std::string("no line") : lines[0]->text + " | " + lines.back()->text);
  const std::string& text = lines[0]->text;
  EXPECT_EQ(lines[0]->level, c.level) << text;
  if (!c.object.empty()) {
    EXPECT_NE(text.find("'" + c.object + "'"), std::string::npos) << text;
  }
  EXPECT_NE(text.find(c.field), std::string::npos) << text;
}

// The smallest inputs that showed each fault (float fields turn numbers beyond the float range into
// infinity: a document's 1e39 or 1e308 arrives as inf).
const BadValue kBadValues[] = {
    {"DocumentRotationOf1e308", false, [](Scene& s) { s.ball->SetRotationZ(kInf); }, "ball", "rotation"},
    {"DocumentPositionOf1e39", false, [](Scene& s) { s.ball->SetPosition({0, kInf, 0}); }, "ball", "position"},
    {"DocumentDragOf1e39", false, [](Scene& s) { SetField(s.body, "drag", kInf); }, "ball", "drag"},
    {"DocumentAngularDragOfMinus1", false, [](Scene& s) { SetField(s.body, "angularDrag", -1.0f); }, "ball",
     "angularDrag"},
    {"DocumentRadiusOf1e30", false, [](Scene& s) { SetField(s.circle, "radius", 1e30f); }, "ball", "radius"},
    {"DocumentScaleOf3.4e38", false, [](Scene& s) { s.ball->SetLocalScale({3.4e38f, 3.4e38f, 1}); }, "ball",
     "scale"},
    {"DocumentMassNaN", false, [](Scene& s) { SetField(s.body, "mass", kNaN); }, "ball", "mass"},
    {"DocumentGravityScaleInf", false, [](Scene& s) { SetField(s.body, "gravityScale", kInf); }, "ball",
     "gravityScale"},
    {"DocumentVelocityInf", false, [](Scene& s) { SetField(s.body, "velocity", Vec2{kInf, 0}); }, "ball",
     "velocity"},
    {"DocumentAngularVelocityNaN", false, [](Scene& s) { SetField(s.body, "angularVelocity", kNaN); }, "ball",
     "angularVelocity"},
    {"DocumentFrictionMinus1", false, [](Scene& s) { SetField(s.circle, "friction", -1.0f); }, "ball", "friction"},
    {"DocumentBoxSizeInf", false, [](Scene& s) { SetField(s.floor->GetComponent<BoxCollider>(), "size", Vec2{kInf, 1}); },
     "floor", "size"},
    {"DocumentOffsetOf1e30", false, [](Scene& s) { SetField(s.circle, "offset", Vec2{1e30f, 0}); }, "ball", "offset"},
    {"RunTimeSetPositionNaN", true, [](Scene& s) { s.ball->SetPosition({kNaN, 0, 0}); }, "ball", "position"},
    {"RunTimeStaticPositionInf", true, [](Scene& s) { s.floor->SetPosition({0, -kInf, 0}); }, "floor", "position"},
    {"RunTimeScaleOf1e38", true, [](Scene& s) { s.ball->SetLocalScale({1e38f, 1e38f, 1}); }, "ball", "scale"},
    {"RunTimeGravityScaleNaN", true, [](Scene& s) { s.body->SetGravityScale(kNaN); }, "ball", "gravityScale"},
    {"RunTimeVelocityInf", true, [](Scene& s) { s.body->SetVelocity({0, -kInf}); }, "ball", "velocity"},
    {"RunTimeMassInf", true, [](Scene& s) { s.body->SetMass(kInf); }, "ball", "mass"},
    {"RunTimeDragNaN", true, [](Scene& s) { s.body->SetDrag(kNaN); }, "ball", "drag"},
    {"RunTimePolygonPointInf", true,
     [](Scene& s) {
       s.ball->AddComponent<PolygonCollider>()->SetPath(std::vector<Vec2>{{0, 0}, {1, 0}, {kInf, 1}});
     },
     "ball", "points"},
    {"RunTimeGravityInf", true, [](Scene&) { Physics::SetGravity({0, -kInf}); }, "", "gravity"},
    {"RunTimeJointAnchorInf", true,
     [](Scene& s) { s.ball->AddComponent<HingeJoint>()->SetAnchor({kInf, 0}); }, "ball", "anchor"},
    {"RunTimeAccelerationInf", true, [](Scene& s) { s.body->AddAcceleration({kInf, 0}); }, "ball", "velocity"},
    {"RunTimeScaleZero", true, [](Scene& s) { s.ball->SetLocalScale({0, 0, 1}); }, "ball", "no shape",
     LogLevel::Warning},
    {"RunTimePolygonOfTwoDistinctPoints", true,
     [](Scene& s) { s.ball->AddComponent<PolygonCollider>()->SetPath(std::vector<Vec2>{{0, 0}, {1, 0}, {1, 0}, {0, 0}}); },
     "ball", "no shape", LogLevel::Warning},
    {"RunTimeCollinearPolygon", true,
     [](Scene& s) {
       s.ball->AddComponent<PolygonCollider>()->SetPath(std::vector<Vec2>{{0, 0}, {1, 1e-7f}, {2, 0}, {3, 1e-7f}});
     },
     "ball", "no shape", LogLevel::Warning},
    {"DocumentJointLimitsReversed", true,
     [](Scene& s) {
       auto* j = s.ball->AddComponent<HingeJoint>();
       SetField(j, "useLimits", true);
       SetField(j, "lowerAngle", 30.0f);
       SetField(j, "upperAngle", 10.0f);
       j->SetAnchor({0.1f, 0});
     },
     "ball", "lowerAngle"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PhysicsGuardTest, ::testing::ValuesIn(kBadValues),
                         [](const ::testing::TestParamInfo<BadValue>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Box2D takes a body's inertia about its origin and subtracts m |c|^2 in float: for a small shape
// far from the origin nothing was left and it asserted. Such a body is valid and turns.
TEST(PhysicsGuardMassTest, ASmallShapeFarFromItsBodyStillTurns) {
  LogCapture log;
  Scene s;
  s.ball->SetPosition({0, 10, 0});
  GameObject* bead = s.world.CreateObject("bead");
  bead->SetParent(s.ball);
  bead->SetLocalPosition({3000, 0, 0});
  bead->AddComponent<CircleCollider>()->SetRadius(0.01f);
  s.Steps(1);
  s.body->SetAngularVelocity(90);
  s.Steps(10);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_TRUE(Finite(bead->Position()));
  EXPECT_GT(s.ball->RotationZ(), 10.0f);
}

}  // namespace
}  // namespace sluice
