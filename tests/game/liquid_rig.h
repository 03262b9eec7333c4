#pragma once
// A level built in code for the liquid tests, on top of the pipe rig: a Map root, plain mouths, liquid
// tanks with their outlets (plain or fixed mouths) and trigger tanks with their two mouths. The first
// World step runs the level's start step.

#include <string>

#include "core/map.h"
#include "liquid/liquid_tank.h"
#include "liquid/trigger_tank.h"
#include "liquid/water_mouth.h"
#include "pipe_rig.h"
#include "pipes/gameplay_controller.h"

namespace sluice::testing {

struct LiquidRig : PipeRig {
  GameObject* root = world.CreateObject("Level");
  Map* map = root->AddComponent<Map>();

  WaterMouth* Mouth(const std::string& name, GameObject* parent = nullptr) {
    return world.CreateObject(name, parent ? parent : root)->AddComponent<WaterMouth>();
  }
  static void Link(WaterMouth* from, WaterMouth* to) { from->connectWaterMouth.emplace_back(to); }

  // A liquid tank whose outlet (a plain mouth, or a fixed mouth at `outletAt` when `fixedOutlet`)
  // is authored in agreement with `type`, with its five looks named by kind.
  LiquidTank* Tank(const std::string& name, SprayStatus type, bool fixedOutlet = false, Vec3 outletAt = {}) {
    GameObject* o = world.CreateObject(name, root);
    auto* tank = o->AddComponent<LiquidTank>();
    tank->type = type;
    tank->r_Lavie = world.CreateObject("Lavie", o);
    tank->r_Acid = world.CreateObject("Acid", o);
    tank->r_Smoke = world.CreateObject("Smoke", o);
    tank->r_Poison = world.CreateObject("Poison", o);
    tank->r_Purple = world.CreateObject("Purple", o);
    WaterMouth* outlet = fixedOutlet ? static_cast<WaterMouth*>(Fixed(name + "Outlet", outletAt, 0, o))
                                     : Mouth(name + "Outlet", o);
    outlet->parentTank = tank;
    tank->mouth = outlet;
    tank->GenerateMouth();
    return tank;
  }

  TriggerTank* Trigger(const std::string& name, SprayStatus type) {
    GameObject* o = world.CreateObject(name, root);
    auto* tank = o->AddComponent<TriggerTank>();
    tank->type = type;
    tank->r_Lavie = world.CreateObject("Lavie", o);
    tank->r_Acid = world.CreateObject("Acid", o);
    tank->r_Smoke = world.CreateObject("Smoke", o);
    tank->r_Poison = world.CreateObject("Poison", o);
    tank->r_Purple = world.CreateObject("Purple", o);
    tank->Fx_BotKhi = world.CreateObject("Bubbles", o);
    tank->center1 = world.CreateObject("Center1", o);
    tank->center2 = world.CreateObject("Center2", o);
    tank->mouth1 = Mouth(name + "M1", tank->center1.Get());
    tank->mouth2 = Mouth(name + "M2", tank->center2.Get());
    tank->mouth1->isTriggerMouth = tank->mouth2->isTriggerMouth = true;
    return tank;
  }

  // Runs the level's start step (and the input controller's first frame).
  void Start() { world.Step(kFrame); }
  // Frames of 1/60 s for `seconds` of game time.
  void Run(double seconds) {
    const double until = world.GetTime().time + seconds;
    while (world.GetTime().time < until) world.Step(kFrame);
  }
  static constexpr float kFrame = 1.0f / 60.0f;
  // What the input controller raises after every connection the player makes or breaks.
  static void StatusChange() { GameplayController::Instance()->OnStatusChange.Raise(); }
};

}  // namespace sluice::testing
