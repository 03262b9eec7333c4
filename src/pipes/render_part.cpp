/*
 * Turns the current positions of a segment chain into wall colliders, a centre line and joint
 * anchors. Update first gathers the live segments into segments_, which the walls and the line
 * then share, so it must be filled before either is built. Joint spacing reads the joints' own
 * objects instead, and LateUpdate goes back to part1.
 */
#include "pipes/render_part.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/world.h"

namespace sluice {

namespace {

Vec2 XY(Vec3 v) { return {v.x, v.y}; }

// Appends one wall's closed band: inner points from head to tail, then outer points back to the head.
void AppendBand(const std::vector<Vec2>& centres, const std::vector<Vec2>& normals, float side, float radius,
                std::vector<Vec2>& out) {
  for (size_t i = 0; i < centres.size(); ++i) out.push_back(centres[i] + normals[i] * (side * radius));
  // Testing before the decrement lets the unsigned index reach 0 and skips an empty list. With
  // radius 1, side 1, normals (0, 1) and centres (0, 0) and (1, 0), the band is (0, 1), (1, 1),
  // (1, 1.1), (0, 1.1).
  for (size_t i = centres.size(); i-- > 0;)
    out.push_back(centres[i] + normals[i] * (side * RenderPart::kOuterWallFactor * radius));
}

}  // namespace

void RenderPart::Awake() { PhysicsWorld::Ensure(GetWorld()); }

void RenderPart::Start() {
  if (LineRenderer* l = line.Get()) l->SetPositionCount(static_cast<int>(part1.size()));
}

void RenderPart::Update() {
  // Raw pointers are collected afresh each frame, so none outlives its segment into the next one.
  segments_.clear();
  for (const Ref<GameObject>& p : part1)
    if (GameObject* g = p.Get()) segments_.push_back(g);

  BuildWalls();
  if (LineRenderer* l = line.Get()) {
    l->SetPositionCount(static_cast<int>(segments_.size()));
    for (size_t i = 0; i < segments_.size(); ++i) l->SetPosition(static_cast<int>(i), segments_[i]->Position());
  }
  SpaceJoints();
}

void RenderPart::BuildWalls() {
  listVertices1.clear();
  listVertices2.clear();
  centres_.clear();
  normals_.clear();
  const size_t n = segments_.size();
  for (GameObject* g : segments_) centres_.push_back(XY(g->Position()));
  for (size_t i = 0; i < n; ++i) {
    const Vec2 own = XY(segments_[i]->Up()).Normalized();
    Vec2 normal = own;
    if (i > 0 && i + 1 < n) {
      const Vec2 d = centres_[i + 1] - centres_[i];
      const Vec2 across = Vec2{-d.y, d.x}.Normalized();
      // Coinciding neighbours give a zero vector here, which would collapse the wall onto the
      // centre, so the segment's own axis stays.
      if (across != Vec2{}) normal = across;
    }
    normals_.push_back(normal);
  }
  if (n > 0) {
    AppendBand(centres_, normals_, 1.0f, radius, listVertices1);
    AppendBand(centres_, normals_, -1.0f, radius, listVertices2);
  }
  SetColliderPath(up.Get(), listVertices1, local_);
  SetColliderPath(down.Get(), listVertices2, local_);
}

void RenderPart::SetColliderPath(PolygonCollider* collider, const std::vector<Vec2>& worldPath,
                                 std::vector<Vec2>& scratch) {
  if (!collider) return;
  const GameObject& owner = collider->Owner();
  scratch.clear();
  // The owner's z is used so that the point lies in the collider's own plane before it is
  // converted.
  for (Vec2 p : worldPath) scratch.push_back(XY(owner.InverseTransformPoint(Vec3(p, owner.Position().z))));
  collider->SetPath(scratch);
}

void RenderPart::SpaceJoints() {
  if (hingeJoint2Ds.empty()) return;
  HingeJoint* first = hingeJoint2Ds.front().Get();
  HingeJoint* last = hingeJoint2Ds.back().Get();
  if (!first || !last) return;
  const float span = Vec2::Distance(XY(last->Owner().Position()), XY(first->Owner().Position()));
  // Five joints spanning 8 units give (1.6, 0). Joints that are gone still count in the divisor,
  // and a single joint gives a span of 0.
  const Vec2 anchor{span / static_cast<float>(hingeJoint2Ds.size()), 0};
  for (const Ref<HingeJoint>& j : hingeJoint2Ds)
    if (HingeJoint* joint = j.Get()) joint->SetConnectedAnchor(anchor);
}

void RenderPart::LateUpdate() {
  for (const Ref<GameObject>& p : part1) {
    GameObject* g = p.Get();
    Rigidbody* body = g ? g->GetComponent<Rigidbody>() : nullptr;
    if (!body) continue;
    // Raising negative limits to 0 also keeps clamp's lower bound from exceeding its upper one.
    const float vMax = std::max(0.0f, maxVelocity), wMax = std::max(0.0f, maxAngularVelocity);
    const Vec2 v = body->Velocity();
    // Scaling keeps the direction: (6, 8) with a limit of 5 becomes (3, 4). The division is
    // reached only when speed is above 0.
    if (const float speed = v.Length(); speed > vMax) body->SetVelocity(v * (vMax / speed));
    const float w = body->AngularVelocity();
    const float limited = std::clamp(w, -wMax, wMax);
    if (limited != w) body->SetAngularVelocity(limited);
  }
}

SLUICE_REGISTER_COMPONENT(RenderPart);

}  // namespace sluice
