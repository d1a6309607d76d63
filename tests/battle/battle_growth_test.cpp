// Growth in battle and the options a battle keeps for the next: experience over several
// level-ups and at the top level, the shares of members who stayed out, learning by
// level reported to the result screen, the party records read back from the variables,
// and the display options, window places and volumes from one battle to the next.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_status.h"
#include "battle/scene_game_dummy.h"
#include "battle_ui_scope.h"
#include "chara3d/ziki_pty.h"
#include "core/globals.h"
#include "gfx2d/texture_fact.h"
#include "gfx2d/window_layer.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "script/window_registry.h"
#include "support/engine_state.h"
#include "support/event_main_fixture.h"
#include "support/null_device.h"

namespace {

class BattleGrowthTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ui_ = std::make_unique<battletest::BattleUiScope>();
    // No member files: every member starts from the record's defaults.
    InitAllyStatus(nullptr);
    for (int i = 0; i < kAllyCount; ++i) {
      CharaGrowth& g = g_AllyGrowth[i];
      g.expAddMin = g.expAddMax = 12;  // each level needs 12 more than the one before
    }
    g_SkillTable.assign(4, SkillRecord{});
    const char* names[] = {"Fire", "Ice", "Heal", "Special"};
    for (int k = 0; k < 4; ++k) std::snprintf(g_SkillTable[k].name, SkillRecord::kNameBytes, "%s", names[k]);
    g_SkillCount = 3;
    g_SavedChannelVolumes.clear();
    battle = NewBattle();
  }
  void TearDown() override {
    battle.reset();
    std::memset(g_PendingEventFile, 0, sizeof g_PendingEventFile);
    FreeAllyTables();
    g_SavedChannelVolumes.clear();
    ui_.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<C_SceneGame_Dummy> NewBattle() {
    auto b = std::make_unique<C_SceneGame_Dummy>();
    b->CreatePools();
    return b;
  }
  double Temp(const std::string& name) { return engine->flags.GetTempFlagNum(name); }

  std::unique_ptr<C_SceneGame_Dummy> battle;

 private:
  std::unique_ptr<battletest::BattleUiScope> ui_;
};

TEST_F(BattleGrowthTest, ExperienceLevelsUpWithTheOvershootAndStopsAtTheTop) {
  engine->flags.SetTempFlagNum("T_DEF_EXPADJ_NOTEXIST", 0.5);
  engine->flags.SetTempFlagNum("T_DEF_EXPADJ_NOTBATTLE", 0.5);
  struct Case {
    const char* name;
    int32_t level, nowExp, maxExp;
    uint8_t isExist, inBattle;
    int exp;
    int levelUps;
    int32_t levelAfter, nowExpAfter, maxExpAfter;
  };
  const Case cases[] = {
      // 25 against 10 needed: 15 over; the next level needs 12 (3 short), the one after 24.
      {"two level-ups", 1, 10, 0, 1, 1, 25, 2, 3, 21, 24},
      {"exactly enough stops at the new requirement", 1, 10, 0, 1, 1, 10, 1, 2, 12, 12},
      {"not enough", 1, 10, 0, 1, 1, 9, 0, 1, 1, 0},
      {"the top level takes all that is left", 21, 5, 100, 1, 1, 1000, 1, 22, 0, 0},
      {"nothing at the top", 22, 0, 0, 1, 1, 500, 0, 22, 0, 0},
      {"half for staying home, half again for sitting out", 1, 100, 0, 0, 0, 100, 0, 1, 75, 0},
      {"a share that rounds to nothing", 1, 10, 0, 0, 1, 1, 0, 1, 10, 0},
      {"no experience", 1, 10, 0, 1, 1, -5, 0, 1, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharaStatus& s = g_AllyStatus[3];
    s.level = c.level;
    s.nowExp = c.nowExp;
    s.maxExp = c.maxExp;
    s.isExist = c.isExist;
    s.inBattle = c.inBattle;
    EXPECT_EQ(battle->AddExp(3, c.exp), c.levelUps);
    EXPECT_EQ(s.level, c.levelAfter);
    EXPECT_EQ(s.nowExp, c.nowExpAfter);
    EXPECT_EQ(s.maxExp, c.maxExpAfter);
  }
  EXPECT_EQ(battle->AddExp(11, 100), 0) << "no such member";
  EXPECT_EQ(battle->AddExp(-1, 100), 0);
}

TEST_F(BattleGrowthTest, TheWonBattleReportsLevelUpsAndLearnedSkillsByPartySlot) {
  g_AllySkills[4] = {{0, 2, 0}, {1, 0, 0}, {2, 3, 0}, {3, 1, 0}};  // skill 3 is a special
  g_AllySkills[5] = {{1, 2, 0}};
  battle->partyPool[1].kind = 0;
  battle->partyPool[2].kind = 4;
  for (int a : {4, 5}) {
    g_AllyStatus[a].nowExp = 10;
    g_AllyStatus[a].isExist = g_AllyStatus[a].inBattle = 1;
  }
  g_AllyStatus[0].level = 22;
  engine->flags.SetTempFlagNum("T_GetMapExp", 25);
  engine->flags.SetTempFlagNum("T_LearnSkillCountChara_4", 9);
  battle->messageQueue = {"END_BATTLE"};
  ASSERT_EQ(battle->ProcMessage(), 0);
  EXPECT_EQ(g_AllyStatus[4].level, 3);
  EXPECT_EQ(Temp("T_LvlUpCountChara_1"), 2) << "member 4 stands in party slot 2";
  EXPECT_EQ(Temp("T_LvlUpCountChara_0"), 0) << "the hero at the top level";
  EXPECT_EQ(Temp("T_LearnSkillCountChara_1"), 2);
  EXPECT_EQ(engine->flags.GetTempFlagStr("T_LearnSkillName_1_0"), "Fire");
  EXPECT_EQ(engine->flags.GetTempFlagStr("T_LearnSkillName_1_1"), "Heal");
  EXPECT_EQ(g_AllySkills[4][1].learned, 0) << "no required level: never learned by level";
  EXPECT_EQ(g_AllySkills[4][3].learned, 0) << "a special";
  // Member 5 levels up and learns, but stands in no slot: nothing is reported for it.
  EXPECT_EQ(g_AllySkills[5][0].learned, 1);
  EXPECT_EQ(Temp("T_LearnSkillCountChara_4"), 9);
  EXPECT_EQ(Temp("T_LvlUpCharaNo_1"), 4) << "the kind in party slot 2";
  EXPECT_STREQ(g_PendingEventFile, "result_battle.evt");
}

TEST_F(BattleGrowthTest, ThePartyRecordsComeBackFromTheVariablesOnlyWhenWritten) {
  g_AllySkills[2] = {{0, 1, 0}, {1, 1, 1}};
  g_AllyStatus[2].level = 7;
  battle->LoadAllyStatus();
  EXPECT_EQ(g_AllyStatus[2].level, 7) << "no records yet: the start's records stand";

  // A battle's end writes them; the next battle reads them back.
  g_AllyStatus[2].level = 9;
  g_AllyStatus[2].bPower = 12.5f;
  g_AllyStatus[2].scut02 = 1;
  g_AllyStatus[2].actionPat = 2;
  g_AllySkills[2][0].learned = 1;
  g_AllySkills[2][1].learned = 0;
  battle->SaveOptions(1);
  engine->flags.SetEventFlagNum("E_S_Ally_isExist[2]", 1);
  engine->flags.SetEventFlagNum("E_S_Ally_Feel[2]", 40);
  g_AllyStatus[2] = CharaStatus{};
  g_AllySkills[2][0].learned = 0;
  g_AllySkills[2][1].learned = 1;
  battle->LoadAllyStatus();
  EXPECT_EQ(g_AllyStatus[2].level, 9);
  EXPECT_FLOAT_EQ(g_AllyStatus[2].bPower, 12.5f);
  EXPECT_EQ(g_AllyStatus[2].scut02, 1);
  EXPECT_EQ(g_AllyStatus[2].actionPat, 2);
  EXPECT_EQ(g_AllyStatus[2].isExist, 1);
  EXPECT_EQ(g_AllyStatus[2].feel, 40);
  EXPECT_EQ(g_AllySkills[2][0].learned, 1);
  EXPECT_EQ(g_AllySkills[2][1].learned, 0) << "the variables decide, unlearned included";
}

TEST_F(BattleGrowthTest, TheFirstBattleCreatesEveryOptionAndAPlaceMovedInItIsKept) {
  auto traceWindow = [](C_SceneGame_Dummy& b) {
    b.traceWinNo = 2;
    b.miniMapWinNo = 7;  // no such window
    SetupWindow(b.windows, "PLN", 2, "", 200, 100, -300, -200, true, false);
    return b.FindWindow("PLN", 2);
  };
  C_WindowLayer* trace = traceWindow(*battle);
  const float startLeft = trace->GetLeft(0), startTop = trace->GetTop(0);
  battle->SaveOptions(0);
  const char* texts[] = {"E_3D_ShowEffect", "E_3D_ShowMiniMap", "E_3D_ShowPTS", "E_3D_ShowStatus",
                         "E_3D_ShowGauge", "E_3D_ShowSpecialBtn", "E_3D_ShowSkillBtn"};
  for (const char* t : texts) EXPECT_EQ(engine->flags.GetEventFlagStr(t), "t") << t;
  for (const char* v : {"S_3D_Volume_BGM", "S_3D_Volume_SE", "S_3D_Volume_VOICE"})
    EXPECT_EQ(engine->flags.GetSystemFlagNum(v), 100) << v;
  EXPECT_EQ(engine->flags.GetEventFlagNum("E_3D_PTS_X"), startLeft);
  EXPECT_EQ(engine->flags.GetEventFlagNum("E_3D_PTS_Y"), startTop);
  // No mini-map window in this battle: its place is written as none, so that a later
  // battle's window stays where its start puts it instead of jumping to the centre.
  EXPECT_LE(engine->flags.GetEventFlagNum("E_3D_MiniMap_X"), -9999.9);
  EXPECT_TRUE(engine->flags.IsFlagExist("E_3D_Status_S_Y"));
  EXPECT_TRUE(engine->flags.IsFlagExist("E_3D_PTS_TARGET_NO"));
  battle->LoadOptions();
  EXPECT_EQ(battle->showPts, 1);
  EXPECT_FLOAT_EQ(trace->GetLeft(0), startLeft) << "the battle looks as built";

  // The player drags the window and switches the effects off; the battle ends.
  trace->SetLeft(100);
  trace->SetTop(50);
  battle->showEffects = 0;
  battle.reset();  // the end writes every option

  battle = NewBattle();
  trace = traceWindow(*battle);
  battle->SaveOptions(0);  // the start creates only what is missing
  battle->LoadOptions();
  EXPECT_FLOAT_EQ(trace->GetLeft(0), 100);
  EXPECT_FLOAT_EQ(trace->GetTop(0), 50);
  EXPECT_EQ(battle->showEffects, 0);
}

TEST_F(BattleGrowthTest, APanelDraggedInOneBattleStandsThereInTheNext) {
  battle->partyPool[1].kind = 0;
  battle->CreateStatusPanels();
  C_BattleStatus* special = battle->statusPanels[3];
  const float startLeft = special->GetLeft(0);
  battle->SaveOptions(0);
  battle->LoadOptions();
  EXPECT_FLOAT_EQ(special->GetLeft(0), startLeft);
  // The player drags the special panel; the battle ends and the next one starts.
  special->SetLeft(-400);
  special->SetTop(100);
  battle.reset();
  battle = NewBattle();
  battle->partyPool[1].kind = 0;
  battle->CreateStatusPanels();
  battle->SaveOptions(0);
  battle->LoadOptions();
  EXPECT_FLOAT_EQ(battle->statusPanels[3]->GetLeft(0), -400);
  EXPECT_FLOAT_EQ(battle->statusPanels[3]->GetTop(0), 100);
  // The display switches reach the panels.
  battle->SetShowSkillButtons(0);
  EXPECT_EQ(battle->statusPanels[0]->showSkills, 0);
  EXPECT_FLOAT_EQ(battle->statusPanels[0]->hitInset[3], -32);
}

TEST_F(BattleGrowthTest, TheBattleVolumesPlayDuringTheBattleAndTheAdventuresComeBack) {
  ScriptFlags& f = engine->flags;
  f.SetSystemFlagNum("S_3D_Volume_SE", 40);
  f.SetSystemFlagNum("S_3D_Volume_VOICE", 250);  // held to 100
  for (int c = 0; c < 20; ++c)
    if (c != 5) f.SetSystemFlagNum("S_Volume_Voice_" + std::to_string(c), 70 + c);
  battle->SaveOptions(0);
  battle->LoadOptions();
  EXPECT_EQ(battle->seVolume, 40);
  EXPECT_EQ(battle->voiceVolume, 100);
  for (int c : {0, 5, 13}) EXPECT_EQ(f.GetSystemFlagNum("S_Volume_Voice_" + std::to_string(c)), 40) << c;
  for (int c : {14, 19}) EXPECT_EQ(f.GetSystemFlagNum("S_Volume_Voice_" + std::to_string(c)), 100) << c;
  battle.reset();
  for (int c : {0, 13, 14, 19}) EXPECT_EQ(f.GetSystemFlagNum("S_Volume_Voice_" + std::to_string(c)), 70 + c) << c;
  EXPECT_EQ(f.GetSystemFlagNum("S_Volume_Voice_5"), 0) << "a channel without a setting gets 0 back";
  EXPECT_TRUE(g_SavedChannelVolumes.empty());
}

}  // namespace
