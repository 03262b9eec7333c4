/*
 * Builds a small fixed scene out of game objects and drives it with three components of its own.
 * Small helpers place sprites, labels, figures and pipes, and BuildDemoScene calls them with
 * hard-coded positions and sorting orders. From then on the components do the work each frame:
 * DemoPipe moves a swinging head and redraws its tube and liquid, DemoSpray launches and moves
 * droplets, and DemoStats prints the renderer's counts. The free pipe and the spray are linked by
 * one shared object, the pipe's head, which is also the spray's nozzle.
 */
#include "app/demo_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/gui/gui.h"
#include "engine/random.h"
#include "engine/render/bezier_path.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_renderer.h"
#include "engine/render/tube_mesh.h"
#include "engine/world.h"
#include "infra/fps_display.h"

namespace sluice {

namespace {

// Offsets measured on the art are multiplied by this: 128 px become 1.25 units.
constexpr float kPx = 1 / 102.4f;  // world units per art pixel

GameObject* AddSprite(World& w, GameObject* parent, const std::string& name, const std::string& sprite, Vec2 pos,
                      int order, Vec2 size = {}, float rotation = 0, Color color = {}) {
  GameObject* o = w.CreateObject(name, parent);
  o->SetLocalPosition({pos.x, pos.y, 0});
  o->SetLocalRotationZ(rotation);
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = sprite;
  sr->sortingOrder = order;
  sr->size = size;
  sr->color = color;
  return o;
}

GameObject* AddLabel(World& w, GameObject* parent, const std::string& text, Vec2 pos, float size, Color color,
                     int order, TextAnchor anchor = TextAnchor::MiddleCenter, Color outline = {0, 0, 0, 0}) {
  GameObject* o = w.CreateObject("Label", parent);
  o->SetLocalPosition({pos.x, pos.y, 0});
  auto* t = o->AddComponent<TextRenderer>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->sortingOrder = order;
  t->anchor = anchor;
  t->outlineColor = outline;
  t->outlineWidth = 0.09f;
  return o;
}

// A figure from its parts, feet at `feet` (the rig of docs/art.md: hips, torso, shoulders, neck).
GameObject* AddFigure(World& w, const std::string& who, Vec2 feet, int order, bool facingLeft = false) {
  // The parts take the orders from `order` to `order + 3`, legs at the back and head in front, so
  // anything meant to cover a figure must sort above that. Mirroring the root flips the parts'
  // offsets and leanings together, so the parts are laid out once, for a figure facing right.
  GameObject* root = w.CreateObject("Figure " + who);
  root->SetPosition({feet.x, feet.y, 0});
  if (facingLeft) root->SetLocalScale({-1, 1, 1});
  const std::string p = "figure_" + who + "_";
  AddSprite(w, root, "LegL", p + "leg", {-16 * kPx, 64 * kPx}, order);
  GameObject* legR = AddSprite(w, root, "LegR", p + "leg", {16 * kPx, 64 * kPx}, order);
  legR->GetComponent<SpriteRenderer>()->flipX = true;
  AddSprite(w, root, "Torso", p + "torso", {0, 104 * kPx}, order + 1);
  AddSprite(w, root, "ArmL", p + "arm", {-42 * kPx, 138 * kPx}, order + 2, {}, -12);
  GameObject* armR = AddSprite(w, root, "ArmR", p + "arm", {42 * kPx, 138 * kPx}, order + 2, {}, 12);
  armR->GetComponent<SpriteRenderer>()->flipX = true;
  AddSprite(w, root, "Head", p + "head", {0, 146 * kPx}, order + 3);
  return root;
}

// An open fixed mouth: the collar, its right axis out through the opening.
GameObject* AddMouth(World& w, Vec2 pos, float rotation, int order) {
  return AddSprite(w, nullptr, "Mouth", "pipe_mouth_fixed", pos, order, {}, rotation);
}

// ---- behaviour of the sandbox ----

// KeepRange of the pipe pulse: wraps a phase just past 1 back into [0, 1].
float KeepRange(float v) { return v > 1 ? v - 1 : v; }

// An elastic pipe: the tube swept from the tail to the head along a Bezier curve whose inner points
// sit one unit behind each opening, the ends' sprites, and a line of liquid pulsing inside it.
class DemoPipe : public Component {
  SLUICE_COMPONENT(DemoPipe)
 public:
  Ref<GameObject> head, tail;
  Ref<LineRenderer> flow;
  bool swing = false;
  Vec2 swingCentre;
  float phase = 0;
  float pulse = 0;
  // Each pipe has its own generator with a fixed seed, so its pulse draws the same sequence of
  // numbers in every run.
  Rng rng{7};

  void LateUpdate() override {
    float t = static_cast<float>(GetWorld().GetTime().time);
    // The pose is computed from the world's time and not added up frame by frame, so it cannot
    // drift away from swingCentre. The head stays within 1.8 units of it sideways and 0.6
    // vertically, and its angle between -125 and -55 degrees.
    if (swing && head) {
      Vec2 p = swingCentre + Vec2{std::sin(t * 0.9f + phase) * 1.8f, std::sin(t * 1.7f + phase) * 0.6f};
      head->SetPosition({p.x, p.y, 0});
      // The nozzle leans the way it swings, mostly down.
      head->SetRotationZ(-90 + std::sin(t * 0.9f + phase) * 35);
    }
    // Comes after the head has moved and before the liquid is sampled: Draw sets the path's points
    // from the ends, and the line below reads that same path. In another order the tube or the
    // liquid would trail the head by a frame.
    Draw();
    // Empty for a pipe built without flow. With flow the path is used unchecked, so the owner must
    // carry a BezierPath, as AddElasticPipe arranges.
    if (LineRenderer* line = flow.Get()) {
      auto* path = Owner().GetComponent<BezierPath>();
      line->SetPositionCount(24);
      // Dividing by 23 and not 24 puts the first point at 0, the tail, and the last at 1, the
      // head, so the liquid spans the whole pipe.
      for (int i = 0; i < 24; ++i) line->SetPosition(i, path->EvaluateWorld(i / 23.0f));
      // The speed is drawn anew each frame, which makes the pulse uneven; a draw of 10 advances it
      // by half a cycle per second.
      pulse += GetWorld().GetTime().deltaTime * static_cast<float>(rng.Range(10, 21)) / 20;
      float p = pulse - std::trunc(pulse);
      WidthCurve c;
      c.AddKey(0, 0.67f);
      // Two wide and two narrow keys a quarter apart travel from tail to head, between end keys
      // that stay narrow. With pulse at 2.6, p is 0.6: the wide keys fall at 0.6 and 0.1, the
      // narrow ones at 0.85 and 0.35. The keys are therefore not added in order of position.
      c.AddKey(KeepRange(p), 0.85f);
      c.AddKey(KeepRange(p + 0.25f), 0.67f);
      c.AddKey(KeepRange(p + 0.5f), 0.85f);
      c.AddKey(KeepRange(p + 0.75f), 0.67f);
      c.AddKey(1, 0.67f);
      line->SetWidthCurve(c);
    }
  }

  // Also called by AddElasticPipe, so that the tube has its shape before the first LateUpdate.
  // Does nothing while the path, the tube or either end is absent.
  void Draw() {
    auto* path = Owner().GetComponent<BezierPath>();
    auto* tube = Owner().GetComponent<TubeMesh>();
    if (!path || !tube || !head || !tail) return;
    path->SetPointWorld(0, tail->Position());
    // An end's right axis points out of its opening, so stepping back along it makes the curve
    // leave each end straight, in line with its sprite.
    path->SetPointWorld(1, tail->Position() - tail->Right());
    path->SetPointWorld(2, head->Position() - head->Right());
    path->SetPointWorld(3, head->Position());
    tube->Rebuild();
  }
};

// Droplets shot from a nozzle along its right axis, one per frame, falling under gravity: a pool of
// sprite objects reused in turn, as the game's droplet pool does.
class DemoSpray : public Component {
  SLUICE_COMPONENT(DemoSpray)
 public:
  Ref<GameObject> nozzle;
  std::string sprite = "droplet_acid";
  int poolSize = 160;
  float speed = 5;
  float floor = -11.2f;
  Rng rng{11};

  struct Drop {
    Ref<GameObject> object;
    Vec2 velocity;
  };
  std::vector<Drop> drops;
  size_t next = 0;

  // Creates the whole pool up front, inactive; poolSize is read only here, so changing it later
  // has no effect.
  void Start() override {
    for (int i = 0; i < poolSize; ++i) {
      GameObject* d = GetWorld().CreateObject("Droplet", &Owner());
      auto* sr = d->AddComponent<SpriteRenderer>();
      sr->sprite = sprite;
      sr->size = {0.36f, 0.36f};
      sr->sortingOrder = 30;
      d->SetActive(false);
      drops.push_back({d, {}});
    }
  }

  // Moves the droplets in flight first and launches one afterwards, so a new droplet is seen at
  // the nozzle for a frame before it starts to fall.
  void LateUpdate() override {
    const float dt = GetWorld().GetTime().deltaTime;
    for (Drop& d : drops) {
      GameObject* o = d.object.Get();
      if (!o || !o->IsActiveSelf()) continue;
      // Velocity changes before position, so the new speed already counts in this frame. At 60
      // frames a second the fall gains 0.3 units per second each frame.
      d.velocity.y -= 18 * dt;
      Vec3 p = o->Position() + Vec3{d.velocity.x, d.velocity.y, 0} * dt;
      o->SetPosition(p);
      if (p.y < floor) o->SetActive(false);
    }
    GameObject* n = nozzle.Get();
    // No time passed means no launch, so a stopped clock does not use up the pool. The empty check
    // also protects the remainder below from dividing by zero.
    if (!n || drops.empty() || dt <= 0) return;
    Drop& d = drops[next];
    // Slots are taken in turn whether or not their droplet has landed, so the longest-flying one
    // is reused first. With 160 slots at 60 frames a second, a slot comes round again after about
    // 2.7 seconds.
    next = (next + 1) % drops.size();
    Vec2 dir = n->Right().xy(), up = n->Up().xy();
    GameObject* o = d.object.Get();
    o->SetActive(true);
    // Starts 0.55 units ahead of the nozzle's centre, with up to 0.15 of sideways scatter across
    // the opening.
    o->SetPosition(Vec3{n->Position().xy() + dir * 0.55f + up * rng.Range(-0.15f, 0.15f), 0});
    d.velocity = dir * (speed * rng.Range(0.9f, 1.1f)) + up * rng.Range(-0.6f, 0.6f);
  }
};

// The sandbox's own overlay: renderer figures in the bottom-left corner.
class DemoStats : public Component {
  SLUICE_COMPONENT(DemoStats)
 public:
  void OnGUI() override {
    Renderer* r = GetWorld().GetSystem<Renderer>();
    if (!r) return;
    const RenderStats& s = r->Stats();
    const float h = static_cast<float>(r->TargetHeight()), w = static_cast<float>(r->TargetWidth());
    std::string text = std::to_string(s.drawCalls) + " draw calls, " + std::to_string(s.cameras) + " cameras, " +
                       std::to_string(s.items) + " items";
    // Sized from the target's height, so it scales with the resolution. On 1080x1920 the strip is
    // 48 pixels high and ends 19.2 pixels short of the right edge, where the text is aligned.
    Gui::Label({0, h - h * 0.025f, w - h * 0.01f, h * 0.025f}, text, h * 0.018f, {0.23f, 0.16f, 0.1f, 0.75f},
               TextAnchor::LowerRight);
  }
};

// Uses three sorting orders: the tube at `order`, the liquid one above it and the end sprites two
// above, so the ends cover the cut edges of both. The ends are separate top-level objects, so
// moving the returned object does not move them.
GameObject* AddElasticPipe(World& w, const std::string& name, const std::string& body, Vec2 tailPos,
                           float tailRotation, Vec2 headPos, float headRotation, int order, bool withFlow) {
  GameObject* pipe = w.CreateObject(name);
  auto* path = pipe->AddComponent<BezierPath>();
  path->SetFlat(true);
  auto* tube = pipe->AddComponent<TubeMesh>();
  tube->width = 0.8f;
  tube->sprite = body;
  tube->SetSortingOrder(order);
  GameObject* tail = AddSprite(w, nullptr, name + " Tail", "pipe_elastic_tail", tailPos, order + 2, {}, tailRotation);
  GameObject* head = AddSprite(w, nullptr, name + " Head", "pipe_elastic_head", headPos, order + 2, {}, headRotation);
  auto* dp = pipe->AddComponent<DemoPipe>();
  dp->head = head;
  dp->tail = tail;
  if (withFlow) {
    auto* line = pipe->AddComponent<LineRenderer>();
    line->widthMultiplier = 0.5f;
    line->color = Color::Hex(0x45B4E6, 0.95f);
    line->endColor = Color::Hex(0x6FD6F7, 0.95f);
    line->sortingOrder = order + 1;
    dp->flow = line;
  }
  // Must follow the assignment of head and tail, since Draw returns early without them.
  dp->Draw();
  return pipe;
}

}  // namespace

// Sorting orders are shared out in bands: backdrop and ground below -80, platforms -10, figures,
// tanks and mouths 0 to 4, glass 10 and 11, pipes 20 to 26, droplets 30, smoke 40, HUD from 60. A
// new object needs an order in the right band to be covered correctly.
void BuildDemoScene(World& world) {
  World& w = world;

  // ---- cameras: the main view, an effect camera over it, a hint view in a corner ----
  GameObject* mainCam = w.CreateObject("Main Camera");
  mainCam->SetPosition({0, 0, -10});
  auto* cam = mainCam->AddComponent<Camera>();
  cam->orthographicSize = 14;
  cam->backgroundColor = Color::Hex(0xBFE4F2);
  // The two masks are complements, so no object is drawn by both cameras. Position and size must
  // match the effect camera's, or the smoke would part from its valve.
  cam->cullingMask = ~(1 << kDemoEffectLayer);
  cam->depth = 0;

  GameObject* fxCam = w.CreateObject("Effect Camera");
  fxCam->SetPosition({0, 0, -10});
  auto* fx = fxCam->AddComponent<Camera>();
  fx->orthographicSize = 14;
  // Keeps the main camera's picture, which the lower depth has drawn first.
  fx->clearFlags = CameraClearFlags::Nothing;
  fx->cullingMask = 1 << kDemoEffectLayer;
  fx->depth = 1;

  // ---- backdrop, ground and platforms ----
  AddSprite(w, nullptr, "Backdrop", "bg_meadow_background", {0, 0}, -100, {16.9f, 30.0f});
  for (float x : {-10.55f, 0.0f, 10.55f}) AddSprite(w, nullptr, "Ground", "bg_meadow_ground", {x, -12.9f}, -90);
  AddSprite(w, nullptr, "Platform", "platform_meadow", {-3.9f, -8.2f}, -10);
  AddSprite(w, nullptr, "Platform", "platform_meadow", {3.7f, -7.0f}, -10);

  // ---- figures: the player, and an enemy in a glass tank under the acid ----
  AddFigure(w, "player", {-3.9f, -8.2f + 0.55f}, 0);
  const Vec2 enemyFeet{3.7f, -7.0f + 0.55f};
  AddFigure(w, "enemy", enemyFeet, 0, true);
  AddSprite(w, nullptr, "Glass", "glass_tank", enemyFeet + Vec2{0, 152 * kPx}, 10);
  AddSprite(w, nullptr, "Glass Top", "glass_tank_top", enemyFeet + Vec2{0, (152 + 176) * kPx}, 11);

  // ---- tanks and mouths ----
  const Vec2 acidTank{-4.7f, 7.4f};
  AddSprite(w, nullptr, "Acid", "tank_liquid_fill_acid", acidTank, 0);
  AddSprite(w, nullptr, "Acid Frame", "tank_liquid_frame", acidTank, 1);
  const Vec2 acidMouth = acidTank + Vec2{116 * kPx + 0.35f, 0.2f};
  AddSprite(w, nullptr, "Outlet", "pipe_fixed_tank_plate", acidTank + Vec2{116 * kPx, 0.2f}, 2);
  AddMouth(w, acidMouth, 0, 3);

  const Vec2 smokeTank{4.6f, 7.9f};
  AddSprite(w, nullptr, "Smoke", "tank_trigger_fill_smoke", smokeTank, 0);
  AddSprite(w, nullptr, "Smoke Frame", "tank_trigger_frame", smokeTank, 1);
  const Vec2 valve = smokeTank + Vec2{0, -128 * kPx};
  AddSprite(w, nullptr, "Valve", "tank_trigger_valve_open", valve, 2, {}, -90);
  AddSprite(w, nullptr, "Bubbles", "tank_trigger_bubbles", smokeTank + Vec2{0, -0.3f}, 1, {}, 0,
            {1, 1, 1, 0.8f});

  // Smoke from the open valve, drawn by the effect camera.
  GameObject* smoke = w.CreateObject("FX_Smoke_Spray");
  smoke->SetPosition({valve.x, valve.y - 0.45f, 0});
  smoke->SetRotationZ(-90);
  // Without this layer the main camera would draw the smoke instead of the effect camera.
  smoke->SetLayer(kDemoEffectLayer);
  auto* ps = smoke->AddComponent<ParticleEffect>();
  ps->sprite = "smoke_puff";
  ps->emissionRate = 14;
  ps->lifetime = 2.6f;
  ps->lifetimeVariation = 0.2f;
  ps->speed = 2.2f;
  ps->speedVariation = 0.3f;
  ps->spreadAngle = 38;
  ps->drag = 0.9f;
  ps->gravity = -0.35f;
  ps->startSize = 0.7f;
  ps->sizeVariation = 0.25f;
  ps->sizeOverLife = WidthCurve{{0, 0.6f}, {0.4f, 1.4f}, {1, 2.1f}};
  ps->rotationVariation = 180;
  ps->angularVelocity = 25;
  ps->startColor = {1, 1, 1, 0.85f};
  ps->endColor = {1, 1, 1, 0};
  ps->sortingOrder = 40;

  // A fixed pipe run on the left wall with an elastic pipe locked between its mouth and a second
  // mouth; lavie flows through it.
  AddSprite(w, nullptr, "Fixed Body", "pipe_fixed_body", {-6.9f, 1.2f}, 2, {1.25f, 5.0f});
  AddSprite(w, nullptr, "Fixed Hub", "pipe_fixed_hub", {-6.9f, 2.6f}, 3);
  const Vec2 mouthA{-6.9f + 0.8f, 2.6f};
  AddSprite(w, nullptr, "Branch", "pipe_fixed_branch", {-6.9f, 2.6f}, 2, {1.25f, 0.8f}, -90);
  AddMouth(w, mouthA, 0, 4);
  const Vec2 mouthB{-0.6f, -1.2f};
  AddSprite(w, nullptr, "Fixed Straight", "pipe_fixed_straight", mouthB + Vec2{0.75f + 1.72f, 0}, 2, {}, 90);
  AddMouth(w, mouthB, 180, 4);
  // Each end sits 0.7 units out from its mouth and is turned to face it: the tail at 180 degrees
  // against a mouth at 0, the head at 0 against a mouth at 180.
  AddElasticPipe(w, "Locked Pipe", "pipe_elastic_body_white", mouthA + Vec2{0.7f, 0}, 180, mouthB + Vec2{-0.7f, 0}, 0,
                 20, true);

  // The free elastic pipe: its tail plugged into the acid tank, its head swinging and spraying.
  GameObject* free = AddElasticPipe(w, "Free Pipe", "pipe_elastic_body_orange", acidMouth + Vec2{0.7f, 0}, 180,
                                    {2.0f, 3.6f}, -90, 24, false);
  auto* swing = free->GetComponent<DemoPipe>();
  // From the first LateUpdate the swing replaces the head position and angle given above.
  swing->swing = true;
  swing->swingCentre = {1.6f, 3.4f};
  GameObject* spray = w.CreateObject("Spray");
  auto* ds = spray->AddComponent<DemoSpray>();
  // The same object that DemoPipe swings, so the spray follows the head's position and direction
  // without further code.
  ds->nozzle = swing->head;

  // ---- the HUD, drawn in world space ----
  const Color brown = Color::Hex(0x5A3A1A);
  AddSprite(w, nullptr, "Pause", "ui_button_round_blue", {-6.3f, 12.5f}, 60, {1.55f, 1.62f});
  AddSprite(w, nullptr, "Pause Icon", "ui_icon_pause", {-6.3f, 12.55f}, 61, {1.0f, 1.0f});
  GameObject* levelPanel = AddSprite(w, nullptr, "Level Panel", "ui_panel", {0, 12.4f}, 60, {5.6f, 2.3f});
  auto* lp = levelPanel->GetComponent<SpriteRenderer>();
  lp->sliced = true;
  lp->border = {48, 48};
  AddLabel(w, nullptr, "Level 12", {0, 12.85f}, 0.95f, brown, 62);
  for (int i = 0; i < 3; ++i)
    AddSprite(w, nullptr, "Star", i < 2 ? "ui_star_filled" : "ui_star_empty", {-0.9f + 0.9f * i, 11.75f}, 62,
              {0.8f, 0.8f});
  AddSprite(w, nullptr, "Coin", "ui_coin", {4.9f, 12.5f}, 60, {1.1f, 1.1f});
  AddLabel(w, nullptr, "250", {5.6f, 12.5f}, 0.9f, {1, 1, 1, 1}, 61, TextAnchor::MiddleLeft, Color::Hex(0xA8620A));

  GameObject* tip = AddSprite(w, nullptr, "Tip", "ui_panel_inner", {0, -10.1f}, 60, {9.2f, 1.5f});
  auto* tp = tip->GetComponent<SpriteRenderer>();
  tp->sliced = true;
  tp->border = {32, 32};
  // A bracketed colour applies to the text after it; 5A3A1A repeats the value of `brown` to return
  // to the base colour, so the two must change together.
  AddLabel(w, nullptr, "Moves: [FF4747]3[5A3A1A]  -  [5E8A0E]acid[5A3A1A] melts the mask!", {0, -10.1f}, 0.5f,
           brown, 62);

  AddSprite(w, nullptr, "Replay", "ui_button_round_green", {-2.0f, -12.6f}, 60, {1.55f, 1.62f});
  AddSprite(w, nullptr, "Replay Icon", "ui_icon_replay", {-2.0f, -12.55f}, 61, {1.0f, 1.0f});
  GameObject* hint = AddSprite(w, nullptr, "Hint", "ui_button_wide_green", {1.6f, -12.6f}, 60, {4.0f, 1.6f});
  auto* hb = hint->GetComponent<SpriteRenderer>();
  hb->sliced = true;
  hb->border = {72, 0};
  AddLabel(w, nullptr, "Hint", {1.6f, -12.5f}, 0.72f, {1, 1, 1, 1}, 61, TextAnchor::MiddleCenter,
           Color::Hex(0x2C6E17));

  // ---- overlays drawn by the immediate-mode GUI ----
  GameObject* debug = w.CreateObject("Debug");
  debug->AddComponent<FPSDisplay>();
  debug->AddComponent<DemoStats>();
}

}  // namespace sluice
