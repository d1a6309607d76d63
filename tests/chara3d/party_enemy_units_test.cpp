// The party and enemy units: set-up by kind, the enemy's passive skills and stuck rule,
// the scripted move, and what each side releases.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chara3d/enemy_pty.h"
#include "chara3d/weapon.h"
#include "chara3d/ziki_pty.h"
#include "core/random_source.h"
#include "save/skill_table.h"
#include "support/battle_services_double.h"
#include "unit_fixture.h"

namespace {

class PartyEnemyTest : public unittest::UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    testsupport::BattleServicesDouble::SetFrame17();
    textest::WriteBytes("3dVovoderChara.lua", "g_ChaInit_XFileName = \"unit01.x\"\n g_ChaInit_MaxLife = 30\n"
                                               "g_ChaInit_MaxSpeed = 0.1\n");
    savedSkills_ = g_SkillTable;
  }
  void TearDown() override {
    g_SkillTable = savedSkills_;
    UnitModelTest::TearDown();
  }
  std::vector<SkillRecord> savedSkills_;
  testsupport::BattleServicesDouble battle_;
};

TEST_F(PartyEnemyTest, SetUpGivesTheKindsFileModelSwordAndMarkerCell) {
  textest::WriteBytes("charaInit_1003.lua", "g_ChaInit_MaxLife = 44\n");
  C_EnemyPty enemy;
  enemy.Setup(2, 1003);
  EXPECT_EQ(enemy.kind, 1003);
  EXPECT_EQ(enemy.life, 44);
  EXPECT_EQ(enemy.iconCell, 3);
  EXPECT_TRUE(enemy.inUse && enemy.visible);
  EXPECT_NE(enemy.weapon, nullptr);
  EXPECT_GE(enemy.handFrame, 0);
  EXPECT_EQ(enemy.actionPattern, 1);
  EXPECT_FLOAT_EQ(enemy.position.y, 5.0f);

  C_EnemyPty scripted;
  scripted.Setup(2, 1028);  // no file of its own: the shared defaults and 1004's fallback
  EXPECT_EQ(scripted.actionPattern, 5);
  EXPECT_EQ(scripted.status.actionPat, 5);
  EXPECT_EQ(scripted.subPattern, 4);
  EXPECT_EQ(scripted.manual, 1);

  C_ZikiPty summon;
  summon.Setup(0, 101);
  EXPECT_EQ(summon.iconCell, 49);
  C_ZikiPty member;
  member.Setup(0, 2);
  EXPECT_EQ(member.iconCell, -1);
  EXPECT_EQ(member.subPattern, 0);
  EXPECT_EQ(References("unit01.x"), 4);
}

TEST_F(PartyEnemyTest, PassiveSkillsRaiseCombosAndResistancesByGroup) {
  g_SkillTable.assign(6, SkillRecord{});
  const int16_t numbers[] = {161, 162, 163, 164, 180, 5};
  for (int i = 0; i < 6; ++i) {
    g_SkillTable[i].kind = i == 5 ? 0 : 7;
    g_SkillTable[i].number = numbers[i];
  }
  textest::WriteBytes("charaInit_1001.lua",
                      // skill, learned, level: three fire items, one unlearned stop item, a
                      // longer combo, an attack skill and a number the table does not hold
                      "g_UsableSkillNo = {1, 1, 0, 2, 1, 0, 3, 1, 0, 4, 0, 0, 0, 1, 0, 5, 1, 0, 99, 1, 0}\n");
  C_EnemyPty enemy;
  enemy.status.bEnIce = 50;
  enemy.Setup(2, 1001);
  EXPECT_EQ(enemy.status.bEnFire, 99);
  EXPECT_EQ(enemy.status.bEnIce, 0);
  EXPECT_EQ(enemy.status.bEnStop, 0);
  EXPECT_EQ(enemy.comboLevel, 3);
}

TEST_F(PartyEnemyTest, ScriptedMoveStandsAFrameThenQuartersTheWay) {
  C_ZikiPty unit;
  unit.position = {0, 0, 0};
  unit.StartMoveToPoint({8, 0, 0});
  std::vector<float> steps;
  float last = 0;
  for (int i = 0; i < 40 && unit.moving; ++i) {
    unit.StepMoveToPoint();
    steps.push_back(unit.position.x - last);
    last = unit.position.x;
  }
  ASSERT_GE(steps.size(), 4u);
  EXPECT_FLOAT_EQ(steps[0], 0.0f);
  EXPECT_FLOAT_EQ(steps[1], 2.0f);
  EXPECT_FLOAT_EQ(steps[2], 1.5f);
  EXPECT_FLOAT_EQ(steps[3], 1.125f);
  EXPECT_FALSE(unit.moving);
  EXPECT_FLOAT_EQ(unit.position.x, 8.0f);
}

TEST_F(PartyEnemyTest, EnemyStandingStillPastThreeSecondsAsksForANewRoute) {
  C_EnemyPty enemy;
  enemy.Setup(2, 1000);
  enemy.scene = &battle_;
  enemy.down = 0;
  enemy.hiddenMs = 0;
  PadInput none;
  int frames = 0;
  while (!battle_.Logged("append") && frames < 400) {
    enemy.Update(none);
    ++frames;
  }
  EXPECT_EQ(frames, 177);  // 177 x 17 = 3009 ms, the first total above 3000
  EXPECT_EQ(enemy.stuckMs, 0u);
  EXPECT_EQ(enemy.routeState, kRouteWaiting);
}

TEST_F(PartyEnemyTest, PartyUnitsReleaseModelWeaponAndSpritesOnce) {
  C_ZikiPty* a = new C_ZikiPty();
  C_ZikiPty b;
  a->Setup(0, 1);
  b.Setup(0, 1);
  ASSERT_EQ(References("unit01.x"), 2);
  // Set up again without a reset: the old model, weapon and view sprite are given back
  // first, not leaked or kept twice.
  a->Setup(0, 1);
  EXPECT_EQ(References("unit01.x"), 2);
  a->Reset();
  EXPECT_EQ(a->weapon, nullptr);
  EXPECT_EQ(a->viewAreaSprite, nullptr);
  EXPECT_NE(a->targetSprite, nullptr);
  a->Setup(0, 1);
  a->Reset();
  delete a;
  EXPECT_EQ(References("unit01.x"), 1);
  EXPECT_NE(b.weapon, nullptr);
}

TEST_F(PartyEnemyTest, DemoUnitsLoadTheirFilesAndModels) {
  for (const char* n : {"3dVovoderChara.lua", "charaInit_0000.lua", "charaInit_0003.lua", "charaInit_1000.lua",
                        "charaInit_1001.lua", "charaInit_1004.lua", "charaInit_NULL.lua"}) {
    std::filesystem::remove(n);
    std::filesystem::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + n, n);
  }
  struct Case {
    bool enemy;
    int32_t kind;
    const char* model;
    int32_t maxLife;
  };
  // Every draw 0: a unit above level 1 grows by the least of its life range (5, the
  // default range, where a file's growth group is incomplete) per level above 1.
  const Case cases[] = {
      {false, 0, "unit01.x", 120 + 2 * 5}, {false, 3, "unit01.x", 80}, {false, -1, "", 1},
      {true, 1000, "enemy01.x", 60}, {true, 1001, "enemy01.x", 80 + 5}, {true, 1004, "enemy01.x", 50},
      {true, 999, "enemy01.x", 50},  // outside the numbered ranges: 1004's
  };
  SetRandomSource([] { return 0; });
  for (const Case& c : cases) {
    std::unique_ptr<C_AnimeChara> u;
    if (c.enemy) u = std::make_unique<C_EnemyPty>();
    else u = std::make_unique<C_ZikiPty>();
    u->Setup(c.enemy ? 2 : 0, c.kind);
    EXPECT_STREQ(u->modelFile, c.model) << c.kind;
    EXPECT_EQ(u->maxLife, c.maxLife) << c.kind;
    EXPECT_EQ(u->anime.controller != nullptr, c.model[0] != 0) << c.kind;
    EXPECT_EQ(u->weapon != nullptr, c.model[0] != 0) << c.kind;
    EXPECT_FLOAT_EQ(u->scale.x, 0.01f) << c.kind;
  }
  SetRandomSource({});
}

}  // namespace
