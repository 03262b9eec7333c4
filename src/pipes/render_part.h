#pragma once
// RenderPart: a physically simulated soft tube, self-contained (no other part of the game uses it).
// The tube is a chain of rigid 2D segments from head to tail, each a scene object with a Rigidbody,
// joined by HingeJoints. Every frame it draws the chain's centre line, gives the tube's two walls
// fresh polygon colliders, and spaces the joints after the chain's current span; after the frame's
// updates it limits every segment's speed. Being simulated, it makes sure its world has a physics
// world when it is created.
//
// Walls. For a segment at c (world x-y) with unit normal n, the inner wall point is c + n * radius and
// the outer one c + n * kOuterWallFactor * radius. The head and the tail take n from their own up axis
// (the `up` wall) and its negation (the `down` wall); a segment between them takes the normal of the
// chain towards the next segment: (-d.y, d.x) normalised for `up` and its negation for `down`, with
// d = next position - this position (its own up axis when the two coincide). Each wall's path is a
// closed band that follows the wall from head to tail along the inner points and back along the outer
// ones: listVertices1 (`up`) and listVertices2 (`down`) hold it in world space, and each collider gets
// it in its own object's local space.
//
// Joint spacing. With s the x-y distance between the objects of the last and the first joint and m the
// number of joints, every joint's connected anchor becomes (s / m, 0). On a straight chain whose joint
// on segment i + 1 holds segment i, segments settle d = s / m - anchor.x apart; as s spans fewer gaps
// than there are joints, the joints' own anchors must be authored (anchor.x = -d / m for a spacing d)
// or the chain draws itself together frame by frame.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/reflect.h"
#include "engine/render/line_renderer.h"

namespace sluice {

class RenderPart : public Component {
  SLUICE_COMPONENT(RenderPart)
 public:
  // The outer wall point lies this many radii from the segment's centre (the inner one at 1).
  static constexpr float kOuterWallFactor = 1.1f;

  // Authored: the segments from head to tail, each with a Rigidbody. Segments that are gone are left
  // out.
  std::vector<Ref<GameObject>> part1;
  // Authored: the chain's joints in chain order.
  std::vector<Ref<HingeJoint>> hingeJoint2Ds;
  // Authored: half the tube's width, world units.
  float radius = 0;
  // Authored: the centre line; one position per segment, world space.
  Ref<LineRenderer> line;
  // Authored: the wall on the side of the segments' up axis, and the opposite one.
  Ref<PolygonCollider> up, down;
  // The wall paths of the last frame, world space (see above).
  std::vector<Vec2> listVertices1, listVertices2;
  // Authored speed limits of every segment: world units per second, and degrees per second (a
  // negative limit counts as 0).
  float maxVelocity = 5;
  float maxAngularVelocity = 1;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  static void Fields(FieldTable<RenderPart>& t) {
    t.Field("part1", &RenderPart::part1).Field("hingeJoint2Ds", &RenderPart::hingeJoint2Ds)
        .Field("radius", &RenderPart::radius).Field("line", &RenderPart::line).Field("up", &RenderPart::up)
        .Field("down", &RenderPart::down).Field("maxVelocity", &RenderPart::maxVelocity)
        .Field("maxAngularVelocity", &RenderPart::maxAngularVelocity);
  }

 private:
  void BuildWalls();
  void SpaceJoints();
  static void SetColliderPath(PolygonCollider* collider, const std::vector<Vec2>& worldPath,
                              std::vector<Vec2>& scratch);

  // Per-frame scratch, kept so that a frame allocates nothing once the sizes are reached.
  std::vector<GameObject*> segments_;
  std::vector<Vec2> centres_, normals_, local_;
};

}  // namespace sluice
