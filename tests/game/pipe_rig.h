#pragma once
// A small play field built in code for the pipe and mouth tests: a physics world, fixed mouths with
// seat markers, elastic pipes with colliders on their ends, a tube path and lines, and (for the input
// tests) a camera, the pointer and the controllers the input step calls.

#include <memory>
#include <string>

#include "core/game.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/bezier_path.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tube_mesh.h"
#include "engine/store.h"
#include "engine/world.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "pipes/moveable_pipe.h"

namespace sluice::testing {

// Layer of the mouths' colliders (one the grab ray sees).
constexpr int kMouthLayer = 3;
// Distance (world units) of a fixed mouth's seat marker along its right axis.
constexpr float kSeatOffset = 0.35f;
constexpr float kMouthColliderRadius = 0.3f;

struct PipeRig {
  World world;
  std::unique_ptr<PrefStore> store = PrefStore::InMemory();

  PipeRig() {
    store->MakeCurrent();
    PhysicsWorld::Ensure(world);
  }

  // A fixed mouth at `position` whose right axis points along `rotation` degrees, with a collider and
  // a seat marker kSeatOffset along its right axis.
  ImMoveAbleMouth* Fixed(const std::string& name, Vec3 position, float rotation, GameObject* parent = nullptr) {
    GameObject* o = world.CreateObject(name, parent);
    o->SetPosition(position);
    o->SetRotationZ(rotation);
    o->SetLayer(kMouthLayer);
    o->AddComponent<CircleCollider>()->SetRadius(kMouthColliderRadius);
    auto* mouth = o->AddComponent<ImMoveAbleMouth>();
    GameObject* seat = world.CreateObject("ConnectPosition", o);
    seat->SetLocalPosition({kSeatOffset, 0, 0});
    mouth->connectPosition = seat;
    return mouth;
  }

  // An elastic pipe rooted at the origin (or under `parent`), its tail and head at the given world
  // poses, a tube path with its mesh generator, and its three lines.
  MoveablePipe* Pipe(const std::string& name, Vec3 tail, float tailRotation, Vec3 head, float headRotation,
                     GameObject* parent = nullptr) {
    GameObject* root = world.CreateObject(name, parent);
    auto* pipe = root->AddComponent<MoveablePipe>();
    pipe->duoiOng = End(root, "Tail", tail, tailRotation);
    pipe->dauOng = End(root, "Head", head, headRotation);
    GameObject* tube = world.CreateObject("Tube", root);
    pipe->tubePath = tube->AddComponent<BezierPath>();
    tube->AddComponent<TubeMesh>();
    pipe->moveLine = world.CreateObject("MoveLine", root)->AddComponent<LineRenderer>();
    pipe->lockedLine = world.CreateObject("LockedLine", root)->AddComponent<LineRenderer>();
    pipe->dauOngLine = world.CreateObject("HeadLine", root)->AddComponent<LineRenderer>();
    return pipe;
  }

  MoveAbleMouth* End(GameObject* root, const std::string& name, Vec3 position, float rotation) {
    GameObject* o = world.CreateObject(name, root);
    o->SetPosition(position);
    o->SetRotationZ(rotation);
    o->SetLayer(kMouthLayer);
    o->AddComponent<CircleCollider>()->SetRadius(kMouthColliderRadius);
    return o->AddComponent<MoveAbleMouth>();
  }

  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
};

inline Vec3 Pos(const WaterMouth* m) { return m->Owner().Position(); }
inline float Rot(const WaterMouth* m) { return m->Owner().RotationZ(); }

}  // namespace sluice::testing
