// The scene's party operations: the numbers they refuse and the equipment they export.
#include <string>

#include "save/ally_status.h"
#include "save/skill_table.h"
#include "scene/base_scene.h"
#include "support/event_main_fixture.h"

namespace {

class ScenePartyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A scene test before this one may have loaded the party (the tables are the run's):
    // every case here starts without them.
    FreeAllyTables();
    g_SkillTable.clear();
    g_SkillCount = 0;
    scene.engine = engine.get();
  }
  void TearDown() override {
    FreeAllyTables();
    g_SkillTable.clear();
    g_SkillCount = 0;
    scene.engine = nullptr;  // the engine goes before the scene
    EngineTest::TearDown();
  }
  bool Has(const std::string& name) { return engine->flags.IsFlagExist(name); }
  double Var(const std::string& name) { return engine->flags.GetEventFlagNum(name); }
  C_BaseScene scene;
};

TEST_F(ScenePartyTest, EquipmentBeforeTheTablesDoesNothing) {
  scene.ApplyEquipment();
  EXPECT_FALSE(Has("E_S_Ally_bEnFire[0]"));
}

TEST_F(ScenePartyTest, EquipmentExportsOnlyTheResistances) {
  g_SkillTable.assign(183, SkillRecord{});
  for (auto& r : g_SkillTable) r.kind = 7;
  g_SkillCount = 183;
  InitAllyStatus(nullptr);
  g_AllySkills[0] = {{162, 0, 1}, {180, 0, 1}, {999, 0, 1}};
  g_AllyStatus[0].bEnIce = 40;
  scene.ApplyEquipment();
  EXPECT_EQ(Var("E_S_Ally_bEnFire[0]"), 33);
  EXPECT_EQ(Var("E_S_Ally_bEnStop[0]"), 33);
  EXPECT_EQ(Var("E_S_Ally_bEnIce[0]"), 0);
  EXPECT_TRUE(Has("E_S_Ally_bEnFire[10]"));
  EXPECT_FALSE(Has("E_S_Ally_level[0]"));
}

TEST_F(ScenePartyTest, AllyNumbersOutsideZeroToTenAreRefused) {
  InitAllyStatus(nullptr);
  for (int ally : {-1, 11, 255}) {
    SCOPED_TRACE(ally);
    scene.LevelUp(ally);
    scene.LearnSkills(ally);
    scene.ExportAlly(ally, false);
    EXPECT_FALSE(Has("E_S_Ally_level[" + std::to_string(ally) + "]"));
  }
  scene.LevelUp(10);
  scene.ExportAlly(10, false);
  EXPECT_EQ(Var("E_S_Ally_level[10]"), 2);
}

}  // namespace
