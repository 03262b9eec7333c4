// The figures: droplet hits by kind and figure, the feedback period, death and buff, hit effects on
// the nearest unused bone, the idle draw and its "End_idle" chain, the buff sequence and a death
// inside it, the damage sound, the trigger path from the physics step, the floating platform, and
// the animation data every figure asks for.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/be_dung.h"
#include "characters/character.h"
#include "characters/character_tank.h"
#include "core/map.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store.h"
#include "engine/world.h"
#include "game_fixture.h"
#include "liquid/giot_nuoc.h"
#include "liquid/liquid_property.h"
#include "progress/data_player.h"

namespace sluice {
namespace {

using testing::RunSeconds;

// Builds figures piece by piece and feeds them droplets, then reads their counters, flags, effect
// list and animation names. Figure assembles a figure while it is inactive and wakes it last; Hit
// calls OnHitLiquid directly with one shared droplet, so most tests need no physics; FeedbackHits
// finds the hits that gave feedback by watching the effect list grow. The tests share the numbers
// that follow from this: an authored health of 100 becomes 70 outside a tank, the 71st harmful
// droplet kills, and the 101st purple one buffs. The fixed random seed keeps the idle draws
// repeatable.
class FiguresTest : public ::testing::Test {
 protected:
  FiguresTest() : library_(testing::FixtureRoot()) {
    library_.MakeCurrent();
    store_->MakeCurrent();
    Random::Seed(11);
    fx_ = TemplateRef(library_.LoadTemplate("prefabs/HitFx"));
    for (Liqid_Type kind : {Liqid_Type::lavie, Liqid_Type::acid, Liqid_Type::poison, Liqid_Type::purple}) {
      auto property = std::make_shared<LiquidProperty>();
      property->liqid_Type = kind;
      properties_[kind] = AssetRef<LiquidProperty>(property);
    }
  }

  // A figure built inactive so that its authored values are in place when it wakes. `look` gives it
  // a skeletal animation on a child object with that skeleton's data.
  template <class T>
  T* Figure(int health, GameObject* parent = nullptr, const std::string& look = "",
            Enemy_Type type = Enemy_Type::normal) {
    GameObject* o = world_.CreateObject("Figure", parent);
    o->SetActive(false);
    T* figure = o->AddComponent<T>();
    figure->health = health;
    figure->takeAxitParticle = figure->takePoisonParticle = figure->takePurpleParticle = fx_;
    // Only Enemy has a type to set; for Player this statement is discarded at compile time, so the
    // template still builds.
    if constexpr (std::is_same_v<T, Enemy>) figure->type = type;
    if (!look.empty()) {
      GameObject* body = world_.CreateObject("Look", o);
      body->AddComponent<Skeleton>()->skeletonName = look;
      figure->anim = body->AddComponent<SkeletonAnimation>();
    }
    // Waking is what scales the health, so the value set above must already be there: callers that
    // pass 100 read back 70 right after this, or 100 inside a tank.
    o->SetActive(true);
    return figure;
  }

  // One droplet of `kind` hits the figure `n` times (reactivated before each); the number of hits
  // that used it up.
  int Hit(Character& figure, Liqid_Type kind, int n = 1) {
    // The droplet is created on first use and then kept, so later calls only change its kind. It
    // sits at a fixed point, which means hits made through here always come from the same place.
    if (!drop_) {
      drop_ = world_.CreateObject("Drop")->AddComponent<GiotNuoc>();
      drop_->Owner().SetPosition({0, 1, 0});
    }
    drop_->SetProperty(properties_[kind]);
    int consumed = 0;
    for (int i = 0; i < n; ++i) {
      drop_->Owner().SetActive(true);
      figure.OnHitLiquid(*drop_);
      // A figure uses a droplet up by deactivating its object, so a droplet still active after the
      // call has passed through.
      consumed += drop_->Owner().IsActiveSelf() ? 0 : 1;
    }
    return consumed;
  }

  // The hit numbers (1-based) of `n` hits of `kind` that gave feedback (a new hit effect).
  std::vector<int> FeedbackHits(Character& figure, Liqid_Type kind, int n) {
    std::vector<int> hits;
    for (int i = 1; i <= n; ++i) {
      // The list can be compared by size because entries stay in it even after their effects are
      // destroyed; it does not shrink between hits.
      const size_t before = figure.playingParticleSystem.size();
      Hit(figure, kind);
      if (figure.playingParticleSystem.size() > before) hits.push_back(i);
    }
    return hits;
  }

  // The multiples of the period up to and including last: Every(4, 100) gives 4, 8 and so on to
  // 100.
  static std::vector<int> Every(int period, int last) {
    std::vector<int> v;
    for (int i = period; i <= last; i += period) v.push_back(i);
    return v;
  }

  AssetLibrary library_;
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  // Declared after the library and the store, so the world and its objects are destroyed while
  // both still exist.
  World world_;
  TemplateRef fx_;
  std::map<Liqid_Type, AssetRef<LiquidProperty>> properties_;
  GiotNuoc* drop_ = nullptr;
};

TEST_F(FiguresTest, EachFigureCountsOnlyTheKindsThatHurtItButUsesUpEveryHarmfulDroplet) {
  struct Case {
    const char* figure;
    Liqid_Type kind;
    int consumed;  // of 200 droplets
    bool dies;
  };
  // 200 droplets are more than any outcome needs, 71 for a death and 101 for a buff, so a row that
  // does not die shows a kind that cannot kill that figure. Purple is used up all 200 times
  // although counting stops at the buff.
  const Case cases[] = {
      {"player", Liqid_Type::lavie, 0, false},  {"player", Liqid_Type::acid, 200, true},
      {"player", Liqid_Type::poison, 200, true}, {"player", Liqid_Type::purple, 200, false},
      {"normal", Liqid_Type::lavie, 0, false},  {"normal", Liqid_Type::acid, 200, false},
      {"normal", Liqid_Type::poison, 200, true}, {"iron", Liqid_Type::acid, 200, true},
      {"iron", Liqid_Type::poison, 200, false},  {"iron", Liqid_Type::purple, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.figure) + " under " + std::to_string(static_cast<int>(c.kind)));
    Character* figure = std::string(c.figure) == "player"
                            ? static_cast<Character*>(Figure<Player>(100))
                            : Figure<Enemy>(100, nullptr, "", std::string(c.figure) == "iron" ? Enemy_Type::iron
                                                                                             : Enemy_Type::normal);
    // Dead figures let droplets pass: count only up to the death.
    int consumed = 0;
    for (int i = 0; i < 200 && !figure->isDie; ++i) consumed += Hit(*figure, c.kind);
    EXPECT_EQ(figure->isDie, c.dies);
    if (c.dies) {
      EXPECT_EQ(consumed, 71) << "the 71st droplet kills a figure of health 70";
      EXPECT_EQ(Hit(*figure, c.kind), 0) << "droplets pass through a dead figure";
    } else {
      EXPECT_EQ(consumed, c.consumed);
    }
    // For acid and poison, dying within 200 hits is the same as being hurt by the kind. Purple is
    // left out of the feedback check below because it gives feedback without killing.
    const bool hurts = c.dies;
    if (c.kind == Liqid_Type::acid || c.kind == Liqid_Type::poison) {
      EXPECT_EQ(figure->playingParticleSystem.empty(), !hurts) << "no feedback from a kind that does not hurt";
    }
    if (c.kind == Liqid_Type::lavie) {
      EXPECT_EQ(figure->acidCount + figure->posionCount + figure->purpleCount, 0);
    }
  }
}

TEST_F(FiguresTest, HealthSeventyShowsFeedbackOnEverySecondHitAndDiesOnTheSeventyFirst) {
  Player* hero = Figure<Player>(100);
  ASSERT_EQ(hero->health, 70);
  int deaths = 0;
  hero->OnCharacterDie.Subscribe([&](Vec3) { ++deaths; });

  // The period matches health / 25 in whole numbers: 70 / 25 gives 2, so feedback comes on hits 2,
  // 4 and so on to 70.
  EXPECT_EQ(FeedbackHits(*hero, Liqid_Type::poison, 70), Every(2, 70));
  EXPECT_FALSE(hero->isDie) << "the 70th does not kill";
  // With these five the figure has taken 75 harmful droplets, more than its health of 70, yet
  // neither counter alone has passed 70.
  Hit(*hero, Liqid_Type::acid, 5);
  EXPECT_FALSE(hero->isDie) << "acid is counted apart from poison";
  EXPECT_EQ(hero->acidCount, 5);
  Hit(*hero, Liqid_Type::poison);
  EXPECT_TRUE(hero->isDie);
  EXPECT_EQ(hero->animTrack0, "Death");
  EXPECT_FALSE(hero->animTrack0Loop);

  // Both ways to a second death are tried, a direct call and more hits; neither may raise the
  // event or the count again.
  hero->Die();
  Hit(*hero, Liqid_Type::poison, 10);
  EXPECT_EQ(hero->posionCount, 71) << "a dead figure counts no more";
  EXPECT_EQ(deaths, 1) << "death is announced once";
}

TEST_F(FiguresTest, FeedbackPeriodFollowsTheScaledHealth) {
  struct Case {
    int authored;
    bool inTank;
    int health, period;
  };
  // Inside a tank the authored health stands; below 25 the period would be 0: every hit gives feedback.
  const Case cases[] = {{100, true, 100, 4}, {60, false, 42, 1}, {20, true, 20, 1}, {20, false, 14, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("authored " + std::to_string(c.authored) + (c.inTank ? " in a tank" : ""));
    GameObject* tank = world_.CreateObject("Tank");
    // The tank component has to be on the parent before the figure wakes, since that is when the
    // figure decides whether to scale its health.
    if (c.inTank) tank->AddComponent<CharacterTank>();
    Enemy* foe = Figure<Enemy>(c.authored, tank);
    ASSERT_EQ(foe->health, c.health);
    EXPECT_EQ(FeedbackHits(*foe, Liqid_Type::poison, c.health), Every(c.period, c.health));
    EXPECT_FALSE(foe->isDie);
    Hit(*foe, Liqid_Type::poison);
    EXPECT_TRUE(foe->isDie) << "death on hit " << c.health + 1;
  }
}

TEST_F(FiguresTest, TheHundredAndFirstPurpleBuffsAndLaterPurpleIsUsedUpUncounted) {
  Enemy* foe = Figure<Enemy>(100, nullptr, "enemy");
  // Purple has its own limit and period, independent of health: this foe has health 70 but takes
  // 100 purple droplets without a buff, with feedback on every tenth.
  EXPECT_EQ(FeedbackHits(*foe, Liqid_Type::purple, 100), Every(10, 100));
  EXPECT_FALSE(foe->isBuff);
  Hit(*foe, Liqid_Type::purple);
  EXPECT_TRUE(foe->isBuff);
  EXPECT_EQ(foe->animTrack0, "Radioactive infected");
  EXPECT_EQ(foe->anim->CurrentAnimation(), "Radioactive infected");

  EXPECT_EQ(Hit(*foe, Liqid_Type::purple, 30), 30);
  // The 30 extra droplets were used up, but the counter stays at the value that set off the buff.
  EXPECT_EQ(foe->purpleCount, 101);
  foe->Buff();  // already buffed: the sequence is not restarted
  Hit(*foe, Liqid_Type::poison, 71);
  EXPECT_TRUE(foe->isDie) << "a buffed figure still dies of its poison";
}

TEST_F(FiguresTest, HitsChangeNothingOnceTheOutcomeIsDecided) {
  GameObject* level = world_.CreateObject("Level");
  Map* map = level->AddComponent<Map>();
  Player* hero = Figure<Player>(100, level);
  world_.Step(1.0f / 60.0f);  // the level's start step clears isEndGame
  map->isEndGame = true;
  // 120 hits of each kind would be enough to kill or buff a hero of health 70 in a running match,
  // so the unchanged counters and flags below come from isEndGame alone.
  for (Liqid_Type kind : {Liqid_Type::acid, Liqid_Type::poison, Liqid_Type::purple})
    EXPECT_EQ(Hit(*hero, kind, 120), 0) << "the droplet flies on";
  EXPECT_EQ(hero->acidCount + hero->posionCount + hero->purpleCount, 0);
  EXPECT_FALSE(hero->isDie);
  EXPECT_FALSE(hero->isBuff);
  EXPECT_TRUE(hero->playingParticleSystem.empty());
}

TEST_F(FiguresTest, HitEffectsGoToTheNearestUnusedBoneAndTheLastBoneIsReused) {
  // Look -> A -> B -> C: C and its active descendants are the bones, in hierarchy order.
  GameObject* o = world_.CreateObject("Figure");
  // Kept inactive until the whole tree stands, because the bones are gathered on waking; the count
  // of four below is C, D, G and F, with the inactive E left out.
  o->SetActive(false);
  Player* hero = o->AddComponent<Player>();
  hero->takePoisonParticle = fx_;
  GameObject* look = world_.CreateObject("Look", o);
  hero->anim = look->AddComponent<SkeletonAnimation>();
  GameObject* c = world_.CreateObject("C", world_.CreateObject("B", world_.CreateObject("A", look)));
  GameObject* d = world_.CreateObject("D", c);
  d->SetLocalPosition({0, 1, 0});
  GameObject* g = world_.CreateObject("G", d);
  g->SetLocalPosition({0, 1, 0});
  GameObject* e = world_.CreateObject("E", c);
  e->SetLocalPosition({0, 0.95f, 0});
  e->SetActive(false);
  GameObject* f = world_.CreateObject("F", c);
  f->SetLocalPosition({1, 0, 0});
  o->SetActive(true);
  ASSERT_EQ(hero->allSpine.size(), 4u);

  const struct {
    Vec3 at;
    GameObject* bone;
  } steps[] = {
      {{0, 0.9f, 0}, d},  // E is nearer but inactive
      {{0, 0.9f, 0}, c},  // D is used
      {{0.5f, 1, 0}, g},  // G and F tie: the earlier one
      {{0, 2, 0}, f},     // the last bone stays
      {{0, 2, 0}, f},
  };
  // The bones lie at C (0, 0), D (0, 1), G (0, 2) and F (1, 0). For the hit at (0, 0.9), D is 0.1
  // away and is taken; the same hit then finds C at 0.9 ahead of G at 1.1. For (0.5, 1), G and F
  // are both about 1.118 away, and G comes first in the list. F is then the last one left and
  // serves every later hit.
  for (const auto& s : steps) {
    const size_t before = hero->playingParticleSystem.size();
    hero->PlayFxTakePoison(s.at);
    ASSERT_EQ(hero->playingParticleSystem.size(), before + 1);
    GameObject& effect = hero->playingParticleSystem.back()->Owner();
    EXPECT_EQ(effect.Parent(), s.bone) << s.bone->Name();
    // The effect sits at its bone's origin, not at the point of the hit, so it moves with the
    // bone.
    EXPECT_EQ(effect.LocalPosition(), Vec3(0, 0, 0));
  }

  hero->PlayAnimWin();
  world_.Step(1.0f / 60.0f);
  for (auto& fx : hero->playingParticleSystem) EXPECT_FALSE(fx) << "the win removes every hit effect";
  // Five hits left five entries; the win destroys the effects but does not shorten the list, so
  // code that walks it must expect empty references.
  EXPECT_EQ(hero->playingParticleSystem.size(), 5u);
  hero->RemoveAllParticle();  // destroyed entries are skipped
}

TEST_F(FiguresTest, TheSkeletonsBonesAnchorTheEffects) {
  Player* hero = Figure<Player>(100, nullptr, "player");
  std::vector<std::string> names;
  for (auto& bone : hero->allSpine) names.push_back(bone->Name());
  // The order is compared as well as the names, because a tie in distance goes to the bone listed
  // earlier.
  EXPECT_EQ(names, (std::vector<std::string>{"body", "head", "arm_l", "arm_r", "leg_l", "leg_r"}));
}

TEST_F(FiguresTest, IdlesAreDrawnSixtyPercentFirstAndChainOnEndIdle) {
  Enemy* foe = Figure<Enemy>(100);
  std::map<std::string, int> drawn;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    foe->PlayAnimIdle();
    ++drawn[foe->animTrack0];
    EXPECT_FALSE(foe->animTrack0Loop);
  }
  ASSERT_EQ(drawn.size(), 4u);
  // The expected counts are 2400 for the first idle and about 533 for each of the others, both
  // with a tolerance of 120. That is nearly four standard deviations for the first, wide enough
  // for chance but narrow enough to tell 60 percent from an even draw.
  EXPECT_NEAR(drawn["Idle_01"], kDraws * 0.6, kDraws * 0.03);
  for (const char* other : {"Idle_02 (chem be kinh)", "Idle_03 (le luoi)", "Idle_04 (tac tuong)"})
    EXPECT_NEAR(drawn[other], kDraws * 0.4 / 3, kDraws * 0.03) << other;

  // A one-shot idle would stop on its last frame; "End_idle" starts the next one.
  Player* hero = Figure<Player>(100, nullptr, "player");
  world_.Step(1.0f / 60.0f);
  int starts = 0;
  hero->anim->OnEvent.Subscribe([&](const std::string& e) { starts += e == "End_idle"; });
  RunSeconds(world_, 10);
  // Four events within 10 s mean that idles kept following one another; a chain that broke after
  // the first idle would give only one.
  EXPECT_GE(starts, 4);
  EXPECT_FALSE(hero->anim->IsComplete());
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
  // Any of the idles may be playing here, so only the shared prefix is checked.
  EXPECT_EQ(hero->anim->CurrentAnimation().rfind("Idle_", 0), 0u) << hero->anim->CurrentAnimation();
}

TEST_F(FiguresTest, BuffGrowsTheFigureThenReturnsToIdle) {
  Player* hero = Figure<Player>(100, nullptr, "player");
  world_.Step(1.0f / 60.0f);
  GameObject& look = hero->anim->Owner();
  hero->Buff();
  EXPECT_TRUE(hero->corouBuffToIdle);
  // The scale is sampled 0.05 s before growth starts, then about 0.05 s into it, which is halfway,
  // and finally about 0.17 s after its start, when the full scale is reached and the idle is back.
  RunSeconds(world_, kPlayerBuffGrowDelay - 0.05);
  EXPECT_EQ(look.LocalScale(), Vec3(1, 1, 1));
  EXPECT_EQ(hero->animTrack0, "Radioactive infected");
  RunSeconds(world_, 0.1);  // growing (over 0.1 s), the buff animation still on
  EXPECT_GT(look.LocalScale().x, 1.05f);
  EXPECT_LT(look.LocalScale().x, kBuffScale - 0.05f);
  EXPECT_EQ(hero->animTrack0, "Radioactive infected");
  RunSeconds(world_, 0.12);  // past kPlayerBuffIdleDelay
  EXPECT_NEAR(look.LocalScale().x, kBuffScale, 1e-4f);
  EXPECT_NEAR(look.LocalScale().y, kBuffScale, 1e-4f);
  EXPECT_EQ(hero->animTrack0.rfind("Idle_", 0), 0u) << hero->animTrack0;
  EXPECT_FALSE(hero->corouBuffToIdle);
  RunSeconds(world_, 1);
  EXPECT_NEAR(look.LocalScale().x, kBuffScale, 1e-4f) << "the figure stays grown";
}

TEST_F(FiguresTest, DeathDuringTheBuffSwitchesToDeathAndNeverReturnsToIdle) {
  // Both types are run because their buff delays differ.
  for (Enemy_Type type : {Enemy_Type::normal, Enemy_Type::iron}) {
    Enemy* foe = Figure<Enemy>(100, nullptr, type == Enemy_Type::iron ? "iron" : "enemy", type);
    world_.Step(1.0f / 60.0f);
    Hit(*foe, Liqid_Type::purple, 101);
    ASSERT_TRUE(foe->isBuff);
    // Death has to come while the sequence is still waiting to grow the figure; the scale of 1
    // checked at the end depends on that.
    RunSeconds(world_, 1.0);
    foe->Die();
    EXPECT_EQ(foe->anim->CurrentAnimation(), "Death");
    // Leaves the stopped sequence time in which a surviving step would show, either as an idle
    // replacing Death or as a larger scale.
    RunSeconds(world_, 4.0);
    EXPECT_EQ(foe->anim->CurrentAnimation(), "Death");
    EXPECT_EQ(foe->anim->Owner().LocalScale(), Vec3(1, 1, 1)) << "the stopped sequence does not grow it";
  }
}

TEST_F(FiguresTest, TheDamageSoundPlaysOnTheFiguresOwnSourceWithFeedbackWhenSoundIsOn) {
  for (bool sound : {true, false}) {
    DataPlayer::SetSound(sound);
    // Each pass gets a new figure and source, so a sound still playing from the first pass cannot
    // disturb the second.
    GameObject* o = world_.CreateObject("Figure");
    o->SetActive(false);
    Player* hero = o->AddComponent<Player>();
    hero->clip_TakeDamage = "clip_IG_tounchGlass";
    AudioSource* source = o->AddComponent<AudioSource>();
    o->SetActive(true);
    ASSERT_EQ(hero->source.Get(), source);
    Hit(*hero, Liqid_Type::acid);
    EXPECT_FALSE(source->IsPlaying()) << "no feedback on the first hit of health 70";
    // Health 70 gives feedback on every second hit, and the sound comes with the feedback.
    Hit(*hero, Liqid_Type::acid);
    EXPECT_EQ(source->IsPlaying(), sound);
  }
}

TEST_F(FiguresTest, DropletsEnteringTheTriggerVolumeHitTheFigure) {
  PhysicsWorld::Ensure(world_);
  Player* hero = Figure<Player>(100);
  hero->Owner().AddComponent<BoxCollider>()->SetSize({1.4f, 2.4f});
  // The volume must be a trigger: lavie has to fall through it, which a solid box would prevent.
  hero->Owner().GetComponent<BoxCollider>()->SetTrigger(true);
  std::vector<GiotNuoc*> drops;
  for (Liqid_Type kind : {Liqid_Type::poison, Liqid_Type::lavie}) {
    GameObject* d = world_.CreateObject("Drop");
    d->SetPosition({drops.empty() ? -0.3f : 0.3f, 3, 0});
    d->AddComponent<Rigidbody>();
    d->AddComponent<CircleCollider>()->SetRadius(0.1f);
    // Added after the rigidbody, because the droplet's rigid reference is used two lines further
    // on to set its speed.
    GiotNuoc* gn = d->AddComponent<GiotNuoc>();
    gn->SetProperty(properties_[kind]);
    gn->rigid->SetVelocity({0, -5});
    drops.push_back(gn);
  }
  // 60 steps of 0.02 s make 1.2 s. At 5 units a second a droplet covers 6 units, from y 3 to about
  // -3 before gravity is counted, so the lavie droplet ends well below the box, whose lower edge
  // is at -1.2.
  for (int i = 0; i < 60; ++i) world_.Step(0.02f);
  EXPECT_EQ(hero->posionCount, 1);
  EXPECT_FALSE(drops[0]->Owner().IsActiveSelf()) << "the poison droplet is used up";
  EXPECT_TRUE(drops[1]->Owner().IsActiveSelf()) << "lavie flies on";
  EXPECT_LT(drops[1]->Owner().Position().y, -1.2f);
}

TEST_F(FiguresTest, StartMatchResetsTheFigure) {
  Player* hero = Figure<Player>(100);
  // The buff must come before the death: a dead figure takes no more hits, so in the other order
  // isBuff would never be set.
  Hit(*hero, Liqid_Type::purple, 101);
  Hit(*hero, Liqid_Type::acid, 71);
  ASSERT_TRUE(hero->isDie && hero->isBuff);
  hero->StartMatch();
  EXPECT_FALSE(hero->isDie || hero->isBuff);
  EXPECT_EQ(hero->acidCount + hero->posionCount + hero->purpleCount, 0);
  EXPECT_EQ(hero->animTrack0.rfind("Idle_", 0), 0u);
  // A second scaling would turn 70 into 49, so a figure that is reset again and again would grow
  // weaker each match.
  EXPECT_EQ(hero->health, 70) << "health is scaled once, on creation";
}

TEST_F(FiguresTest, ThePlatformTakesTheStylesFloatingGroundWhenItHasOne) {
  testing::GameScene s = testing::GameScene::Build(world_, {"levels/Lonely"});
  for (const char* fly : {"ground_fly_2", ""}) {
    // The style is set before the platform exists, because the platform picks its sprite during
    // the step below. The empty name stands for a style without a floating ground, and the
    // authored sprite must then survive.
    s.game->currentStyle = {1, "", "", fly};
    GameObject* platform = world_.CreateObject("BeDung");
    platform->AddComponent<SpriteRenderer>()->sprite = "authored";
    platform->AddComponent<BeDung>();
    world_.Step(1.0f / 60.0f);
    EXPECT_EQ(platform->GetComponent<SpriteRenderer>()->sprite, *fly ? fly : "authored");
  }
}

TEST_F(FiguresTest, TheSkeletonDataHoldsEveryAnimationTheFiguresPlay) {
  struct Look {
    const char* skeleton;
    Character* figure;
  };
  // These figures have no look of their own; they only supply the animation names, which are then
  // searched for in the matching skeleton data.
  const Look looks[] = {{"player", Figure<Player>(100)},
                        {"enemy", Figure<Enemy>(100, nullptr, "", Enemy_Type::normal)},
                        {"iron", Figure<Enemy>(100, nullptr, "", Enemy_Type::iron)}};
  for (const Look& l : looks) {
    SCOPED_TRACE(l.skeleton);
    auto data = SkeletonData::Load(l.skeleton);
    ASSERT_TRUE(data);
    for (const std::string& idle : l.figure->anim_idles) {
      const AnimationClip* clip = data->FindAnimation(idle);
      ASSERT_NE(clip, nullptr) << idle;
      ASSERT_FALSE(clip->events.empty()) << idle;
      EXPECT_EQ(clip->events.back().name, "End_idle") << idle;
      // The event has to sit exactly at the clip's end. An earlier one would start the next idle
      // before this one had finished.
      EXPECT_FLOAT_EQ(clip->events.back().time, clip->duration) << idle;
    }
    // These three only have to exist; unlike the idles, they are not asked for a closing event.
    for (const std::string* name : {&l.figure->anim_win, &l.figure->anim_buff, &l.figure->anim_death})
      EXPECT_NE(data->FindAnimation(*name), nullptr) << *name;
  }
}

}  // namespace
}  // namespace sluice
