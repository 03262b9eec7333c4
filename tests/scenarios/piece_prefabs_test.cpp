// The piece prefabs under assets/prefabs: each carries what the level editor's authoring steps would
// write (nothing recomputes those in play), its mouths join as the level build expects, and its
// figures play the animations their skeletons hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/character_tank.h"
#include "core/map.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_effect.h"
#include "engine/world.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/liquid_tank.h"
#include "liquid/water_mouth.h"
#include "pipes/im_moveable_pipe.h"

namespace sluice {
namespace {

class PiecePrefabs : public ::testing::Test {
 protected:
  PiecePrefabs() { library_.MakeCurrent(); }
  GameObject* Make(const std::string& name) {
    GameObject* piece = library_.Instantiate(name);
    EXPECT_NE(piece, nullptr) << name;
    return piece;
  }
  AssetLibrary library_;
  World world_;
};

// A liquid tank's look and outlet are written at edit time only; each kind's prefab must already hold
// what GenerateMouth writes for its kind.
TEST_F(PiecePrefabs, LiquidTankKindsCarryTheirLookAndOutlet) {
  struct Case {
    const char* prefab;
    SprayStatus kind;
    const char* look;
  };
  for (const Case& c : {Case{"prefabs/tanks/LiquidTank", SprayStatus::lavie, "Lavie"},
                        Case{"prefabs/tanks/LiquidTankAcid", SprayStatus::acid, "Acid"},
                        Case{"prefabs/tanks/LiquidTankPoison", SprayStatus::poison, "Poison"},
                        Case{"prefabs/tanks/LiquidTankPurple", SprayStatus::pruple, "Purple"},
                        Case{"prefabs/tanks/LiquidTankSmoke", SprayStatus::smoke, "Smoke"}}) {
    GameObject* piece = Make(c.prefab);
    ASSERT_NE(piece, nullptr);
    LiquidTank* tank = piece->GetComponent<LiquidTank>();
    ASSERT_TRUE(tank && tank->mouth) << c.prefab;
    EXPECT_EQ(tank->type, c.kind) << c.prefab;
    EXPECT_EQ(tank->mouth->parentTank.Get(), tank) << c.prefab;
    std::vector<bool> before;
    for (const Ref<GameObject>* look : {&tank->r_Lavie, &tank->r_Acid, &tank->r_Smoke, &tank->r_Poison, &tank->r_Purple})
      before.push_back((*look)->IsActiveSelf());
    tank->GenerateMouth();
    size_t i = 0;
    for (const Ref<GameObject>* look : {&tank->r_Lavie, &tank->r_Acid, &tank->r_Smoke, &tank->r_Poison, &tank->r_Purple}) {
      EXPECT_EQ((*look)->IsActiveSelf(), before[i++]) << c.prefab << ": look " << (*look)->Name();
      EXPECT_EQ((*look)->IsActiveSelf(), (*look)->Name() == c.look) << c.prefab;
    }
    EXPECT_TRUE(tank->mouth->isStartMouth) << c.prefab;
    EXPECT_EQ(tank->mouth->startStatus, c.kind) << c.prefab;
  }
}

// Under a level, every active mouth of a fixed piece lists its active siblings once.
TEST_F(PiecePrefabs, FixedPiecesJoinTheirShownMouths) {
  PhysicsWorld::Ensure(world_);
  struct Case {
    const char* prefab;
    size_t mouths;
  };
  for (const Case& c : {Case{"prefabs/pipes/FixedPipe", 2}, Case{"prefabs/pipes/FixedPipeThree", 3},
                        Case{"prefabs/pipes/FixedPipeFour", 4}, Case{"prefabs/pipes/FixedPipeCurve", 2},
                        Case{"prefabs/pipes/FixedPipeTank", 1}}) {
    GameObject* level = world_.CreateObject("Level");
    Map* map = level->AddComponent<Map>();
    GameObject* piece = library_.Instantiate(c.prefab, level);
    ASSERT_NE(piece, nullptr) << c.prefab;
    map->GeneratingMap();
    ASSERT_EQ(map->imMouths.size(), c.mouths) << c.prefab;
    for (auto& mouth : map->imMouths) {
      EXPECT_EQ(mouth->connectWaterMouth.size(), c.mouths - 1) << c.prefab << ": " << mouth->Owner().Name();
      EXPECT_FALSE(mouth->isConnect()) << c.prefab << ": " << mouth->Owner().Name();
      EXPECT_TRUE(mouth->FX_connect && mouth->connectPosition && mouth->sprayDirection) << c.prefab;
    }
    world_.DestroyImmediate(level);
  }
}

// The left branch of a three-mouth piece ends 1.5 units out, at world -x for an unrotated piece, and
// a longer body moves the end mouths with it.
TEST_F(PiecePrefabs, FixedPieceShapesFollowTheirSizes) {
  GameObject* piece = Make("prefabs/pipes/FixedPipeFour");
  ImMoveablePipe* pipe = piece->GetComponent<ImMoveablePipe>();
  EXPECT_NEAR(pipe->leftMouth->Owner().Position().x, -1.5f, 1e-4f);
  EXPECT_NEAR(pipe->rightMouth->Owner().Position().x, 1.5f, 1e-4f);
  pipe->sizeMouthUpDown = 4;
  pipe->OnEditorChangeValue();
  EXPECT_NEAR(pipe->upMouth->Owner().LocalPosition().y, 2.0f, 1e-4f);
  EXPECT_NEAR(pipe->downMouth->Owner().LocalPosition().y, -2.0f, 1e-4f);
}

// Each figure's skeleton holds the animations its type names: the idle set before the first frame
// reaches the skeleton's track.
TEST_F(PiecePrefabs, FiguresPlayTheirOwnAnimations) {
  struct Case {
    const char* prefab;
    const char* skeleton;
  };
  for (const Case& c : {Case{"prefabs/figures/Player", "player"}, Case{"prefabs/figures/Enemy", "enemy"},
                        Case{"prefabs/figures/IronEnemy", "iron"}}) {
    LogCapture log;
    GameObject* figure = Make(c.prefab);
    ASSERT_NE(figure, nullptr);
    world_.Step(1.0f / 60.0f);
    Character* who = figure->GetComponent<Character>();
    ASSERT_TRUE(who && who->anim) << c.prefab;
    EXPECT_EQ(who->anim->Owner().GetComponent<Skeleton>()->skeletonName, c.skeleton);
    EXPECT_FALSE(who->animTrack0.empty()) << c.prefab;
    EXPECT_EQ(who->anim->CurrentAnimation(), who->animTrack0) << c.prefab;
    who->PlayAnimWin();
    EXPECT_EQ(who->anim->CurrentAnimation(), who->anim_win) << c.prefab;
    who->Die();
    EXPECT_EQ(who->anim->CurrentAnimation(), "Death") << c.prefab;
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << c.prefab;
  }
  EXPECT_EQ(Make("prefabs/figures/IronEnemy")->GetComponent<Enemy>()->type, Enemy_Type::iron);
}

// A glass tank shows the occupant its type names; the figure inside keeps its full health.
TEST_F(PiecePrefabs, GlassTanksHoldTheirOccupantAtFullHealth) {
  GameObject* forPlayer = Make("prefabs/tanks/GlassTank");
  CharacterTank* tank = forPlayer->GetComponent<CharacterTank>();
  EXPECT_EQ(tank->type, CharacterTank_Type::player);
  EXPECT_TRUE(tank->player->Owner().IsActiveSelf());
  EXPECT_FALSE(tank->enemy->Owner().IsActiveSelf());
  EXPECT_EQ(tank->player->health, 100);

  GameObject* forEnemy = Make("prefabs/tanks/GlassTankEnemy");
  CharacterTank* other = forEnemy->GetComponent<CharacterTank>();
  EXPECT_EQ(other->type, CharacterTank_Type::enemy);
  EXPECT_FALSE(other->player->Owner().IsActiveSelf());
  EXPECT_TRUE(other->enemy->Owner().IsActiveSelf());
  EXPECT_EQ(other->enemy->health, 100);
}

}  // namespace
}  // namespace sluice
