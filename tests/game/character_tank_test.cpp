// The glass tank: a buffed figure inside breaks it after its type's delay, unplugging the pipe ends
// plugged into the tank's fixed mouths, removing the tank's fixed pipes and its intact glass, showing
// the broken glass and playing the break sound on the tank's own source when Sound is on.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "characters/character.h"
#include "characters/character_tank.h"
#include "core/map.h"
#include "engine/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/store.h"
#include "engine/world.h"
#include "game_fixture.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "progress/data_player.h"

namespace sluice {
namespace {

// Loads a fixture level of three occupied tanks and checks it against the world's clock just
// before and just after each break, then checks separately how a tank picks its active occupant.
// The fixture makes its asset library and an in-memory preference store current before a test body
// runs, so the Sound setting never touches saved data. The world is declared last and is therefore
// destroyed first, while the library and the store still exist.
class CharacterTankTest : public ::testing::Test {
 protected:
  CharacterTankTest() : library_(testing::FixtureRoot()) {
    library_.MakeCurrent();
    store_->MakeCurrent();
  }
  AssetLibrary library_;
  std::unique_ptr<PrefStore> store_ = PrefStore::InMemory();
  World world_;
};

struct Tank {
  const char* name;
  const char* hose;
  float breakAfter;  // seconds after the buff
  CharacterTank* tank = nullptr;
  Character* occupant = nullptr;
  MoveAbleMouth* head = nullptr;
  ImMoveAbleMouth* feed = nullptr;
  Ref<GameObject> glass{}, pipe{}, top{};
  GameObject* broken = nullptr;

  // The two Refs turn false once their objects are destroyed, so this can still be asked after the
  // break. The broken glass can be a plain pointer: it is switched on, not removed, and is read
  // only while the level lives.
  bool Intact() const { return glass && pipe && !broken->IsActiveSelf(); }
};

TEST_F(CharacterTankTest, ABuffedFigureBreaksItsTankAfterItsTypesDelay) {
  for (bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "Sound on" : "Sound off");
    DataPlayer::SetSound(sound);
    GameObject* level = library_.Instantiate("levels/GlassTanks");
    ASSERT_NE(level, nullptr);
    world_.Step(1.0f / 60.0f);
    // In the order they break.
    Tank tanks[] = {{"TankIron", "HoseIron", kIronBuffGrowDelay},
                    {"TankFoe", "HoseFoe", kNormalBuffGrowDelay},
                    {"TankHero", "HoseHero", kPlayerBuffGrowDelay}};
    for (Tank& t : tanks) {
      GameObject* o = level->Find(t.name);
      t.tank = o->GetComponent<CharacterTank>();
      t.occupant = o->Find("Occupant")->GetComponent<Character>();
      EXPECT_EQ(t.occupant->health, 100) << "a figure in a tank keeps its full health";
      t.head = level->Find(std::string(t.hose) + "/Head")->GetComponent<MoveAbleMouth>();
      t.feed = o->Find("Feed/Up")->GetComponent<ImMoveAbleMouth>();
      t.glass = o->Find("Glass");
      t.top = o->Find("Top");
      t.pipe = o->Find("Feed");
      t.broken = o->Find("Broken");
      // Plugged in before the buff, so that the later check for a free head shows that the break
      // unplugged it.
      t.head->Connect(t.feed);
      ASSERT_TRUE(t.head->isConnect());
      t.occupant->Buff();
    }

    const double start = world_.GetTime().time;
    // Elapsed time counts from the common start, not from the previous call, so the tanks must be
    // listed by rising delay: one listed too late would already be broken at its intact check.
    auto runUntil = [&](double elapsed) {
      while (world_.GetTime().time - start < elapsed) world_.Step(1.0f / 60.0f);
    };
    for (Tank& t : tanks) {
      SCOPED_TRACE(t.name);
      // A step of 1/60 s can overshoot the target by about 0.017 s, so the margin of 0.03 s keeps
      // this check about 0.013 s or more ahead of the break.
      runUntil(t.breakAfter - 0.03);
      EXPECT_TRUE(t.Intact());
      EXPECT_TRUE(t.head->isConnect());
      runUntil(t.breakAfter + 0.03);
      EXPECT_FALSE(t.glass) << "the tank's first child is gone";
      EXPECT_FALSE(t.pipe) << "the tank's fixed pipes are gone";
      EXPECT_TRUE(t.top) << "other parts of the look stay";
      EXPECT_TRUE(t.broken->IsActiveSelf());
      EXPECT_FALSE(t.head->isConnect()) << "the plugged pipe end comes free";
      EXPECT_TRUE(t.occupant->isBuff && !t.occupant->isDie);
      EXPECT_EQ(t.tank->source->IsPlaying(), sound) << "the break sound";
    }
    for (const Tank& t : tanks) EXPECT_FALSE(t.Intact()) << t.name << " stays broken";
    world_.Destroy(level);
    world_.Step(1.0f / 60.0f);
  }
}

TEST_F(CharacterTankTest, OnlyTheOccupantOfTheTypeIsActiveWhileTheLevelIsBuilt) {
  GameObject* level = library_.Instantiate("levels/GlassTanks");
  Map* map = level->GetComponent<Map>();
  CharacterTank* tank = level->Find("TankFoe")->GetComponent<CharacterTank>();
  GameObject* hero = world_.CreateObject("Hero", &tank->Owner());
  tank->player = hero->AddComponent<Player>();
  GameObject* foe = &tank->enemy->Owner();

  tank->OnValidate();
  EXPECT_TRUE(hero->IsActiveSelf()) << "nothing changes outside building";
  map->isBuilding = true;
  // Enemy comes first so that the hero is switched off and then on again, which shows that
  // OnValidate sets both states and does not only hide.
  for (CharacterTank_Type type : {CharacterTank_Type::enemy, CharacterTank_Type::player}) {
    tank->type = type;
    tank->OnValidate();
    EXPECT_EQ(hero->IsActiveSelf(), type == CharacterTank_Type::player);
    EXPECT_EQ(foe->IsActiveSelf(), type == CharacterTank_Type::enemy);
  }
}

}  // namespace
}  // namespace sluice
