// The party's tables from the member files, and the party rules on them: level-ups within
// the caps, learning by level, equipment resistances and the members' variables.
#include <filesystem>
#include <string>

#include "core/package_index.h"
#include "core/random_source.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "support/event_main_fixture.h"

namespace {

class AllyStatusTest : public EngineTest {
 protected:
  void TearDown() override {
    FreeAllyTables();
    g_SkillTable.clear();
    g_SkillCount = g_SpecialCount = 0;
    SetRandomSource(nullptr);
    ResetPackageIndexes();
    EngineTest::TearDown();
  }
  // The member files as a run finds them: the game folder's loose files.
  void Init() {
    ResetPackageIndexes();
    BuildLooseFileIndex(std::filesystem::current_path().string(), nullptr);
    InitAllyStatus();
  }
  void Member(int n, const std::string& text) {
    char name[32];
    std::snprintf(name, sizeof name, "charaInit_%04d.lua", n);
    Write(name, text);
  }
  double Var(const std::string& name) { return engine->flags.GetEventFlagNum(name); }
  bool Has(const std::string& name) { return engine->flags.IsFlagExist(name); }
  // Skills 0..n-1, all of one kind.
  void Skills(int n, int kind, int specials = 0) {
    g_SkillTable.assign(n + specials, SkillRecord{});
    for (auto& r : g_SkillTable) r.kind = kind;
    g_SkillCount = n;
    g_SpecialCount = specials;
  }
};

constexpr const char* kFullMember =
    "g_ChaInit_Level = 4 g_ChaInit_Exp = 120 g_ChaInit_MaxLife = 300 g_ChaInit_MaxMP = 40\n"
    "g_ChaInit_Power = 12.5 g_ChaInit_Defense = 8 g_ChaInit_Quickness = 6 g_ChaInit_Speed = 3.5\n"
    "g_ChaInit_Spilit = 9\n"
    "g_ChaInit_Exp_Add_Min = 20 g_ChaInit_Exp_Add_Max = 30\n"
    "g_ChaInit_MaxLife_Add_Min = 11 g_ChaInit_MaxLife_Add_Max = 14\n"
    "g_ChaInit_Power_Add_Min = 1 g_ChaInit_Power_Add_Max = 2\n"
    "g_ChaInit_Defense_Add_Min = 0.5 g_ChaInit_Defense_Add_Max = 1\n"
    "g_ChaInit_Quickness_Add_Min = 0 g_ChaInit_Quickness_Add_Max = 1\n"
    "g_ChaInit_Speed_Add_Min = 0 g_ChaInit_Speed_Add_Max = 0.5\n"
    "g_ChaInit_Spilit_Add_Min = 2 g_ChaInit_Spilit_Add_Max = 4\n"
    "g_UsableSkillNo = { 3, 0, 5,  1, 1, 0,  4, 0 }\n"
    "g_UsableSpecialNo = { 0, 1,  2, 0,  9 }\n";

TEST_F(AllyStatusTest, AMemberFileSetsEveryGroupAndItsVariables) {
  Skills(10, 0);
  Member(2, kFullMember);
  Init();
  const CharaStatus& s = g_AllyStatus[2];
  EXPECT_EQ(s.level, 4);
  EXPECT_EQ(s.nowExp, 120);
  EXPECT_EQ(s.maxExp, 120);
  EXPECT_EQ(s.nowHP, 300);
  EXPECT_EQ(s.maxHP, 300);
  EXPECT_EQ(s.nowMP, 40);
  EXPECT_EQ(s.maxMP, 40);
  EXPECT_FLOAT_EQ(s.bPower, 12.5f);
  EXPECT_FLOAT_EQ(s.bSpeed, 3.5f);
  EXPECT_FLOAT_EQ(s.bSplit, 9.0f);
  const CharaGrowth& g = g_AllyGrowth[2];
  EXPECT_EQ(g.expAddMin, 20);
  EXPECT_EQ(g.lifeAddMax, 14);
  EXPECT_EQ(g.mpAddMin, 1);  // the party has no key for it
  EXPECT_FLOAT_EQ(g.defenseAddMin, 0.5f);
  EXPECT_FLOAT_EQ(g.spilitAddMax, 4.0f);
  // Two whole triples (the third is cut short), then two whole pairs of specials
  // numbered after the ten ordinary skills.
  const auto& list = g_AllySkills[2];
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].skill, 3);
  EXPECT_EQ(list[0].learned, 0);
  EXPECT_EQ(list[0].requiredLevel, 5);
  EXPECT_EQ(list[1].learned, 1);
  EXPECT_EQ(list[2].skill, 10);
  EXPECT_EQ(list[2].learned, 1);
  EXPECT_EQ(list[3].skill, 12);
  EXPECT_EQ(Var("E_S_Ally_level[2]"), 4);
  EXPECT_EQ(Var("E_S_Ally_maxExp[2]"), 120);
  EXPECT_EQ(Var("E_S_Ally_bPower[2]"), 12.5);
  EXPECT_EQ(Var("E_S_Ally_bEnStop[2]"), 0);
  EXPECT_TRUE(Has("E_S_Ally_bEnStop[2]"));
  EXPECT_EQ(Var("E_SKL_Able_Cha2_Cnt"), 4);
  EXPECT_EQ(Var("E_SKL_Able_Cha2_No[3]"), 12);
  EXPECT_EQ(Var("E_SKL_Able_Cha2_Learn[1]"), 1);
  EXPECT_EQ(Var("E_SKL_Able_Cha2_Learn[0]"), 0);
  // The short-cut skills and the action pattern are not the loader's to write.
  EXPECT_FALSE(Has("E_S_Ally_scut01[2]"));
  // A member without a file keeps the defaults and an empty list.
  EXPECT_EQ(g_AllyStatus[5].level, 1);
  EXPECT_EQ(g_AllyStatus[5].maxHP, 10);
  EXPECT_EQ(Var("E_S_Ally_maxMP[5]"), 5);
  EXPECT_EQ(Var("E_SKL_Able_Cha5_Cnt"), 0);
}

TEST_F(AllyStatusTest, AnIncompleteGroupKeepsAllItsDefaults) {
  struct Case {
    const char* removed;  // the key taken out of the full file
    int level;            // group 1
    float spirit;         // group 2
    int expAddMin;        // group 3
    float spiritAddMin;   // group 4
  };
  const Case cases[] = {
      {"g_ChaInit_Speed = 3.5", 1, 9.0f, 20, 2.0f},
      {"g_ChaInit_Spilit = 9", 4, 2.0f, 20, 2.0f},
      {"g_ChaInit_Speed_Add_Max = 0.5", 4, 9.0f, 10, 2.0f},
      {"g_ChaInit_Spilit_Add_Min = 2", 4, 9.0f, 20, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    std::string text = kFullMember;
    text.replace(text.find(c.removed), std::string(c.removed).size(), "");
    Member(0, text);
    Init();
    const CharaStatus& s = g_AllyStatus[0];
    EXPECT_EQ(s.level, c.level);
    if (c.level == 1) {
      EXPECT_EQ(s.maxExp, 0);
      EXPECT_EQ(s.maxHP, 10);
      EXPECT_EQ(s.nowMP, 5);
      EXPECT_FLOAT_EQ(s.bPower, 3.0f);
      EXPECT_FLOAT_EQ(s.bQuickness, 1.0f);
    }
    EXPECT_FLOAT_EQ(s.bSplit, c.spirit);
    EXPECT_EQ(g_AllyGrowth[0].expAddMin, c.expAddMin);
    EXPECT_FLOAT_EQ(g_AllyGrowth[0].spilitAddMin, c.spiritAddMin);
  }
  // A key that is no number counts as missing.
  Member(0, std::string(kFullMember) + "g_ChaInit_Level = 'four'\n");
  Init();
  EXPECT_EQ(g_AllyStatus[0].level, 1);
}

TEST_F(AllyStatusTest, LevelUpGainsAndCaps) {
  struct Case {
    const char* what;
    CharaStatus start;
    CharaGrowth growth;
    int draw;  // every random draw
    CharaStatus expect;
  };
  CharaGrowth fixed;
  fixed.expAddMin = fixed.expAddMax = 12;
  fixed.lifeAddMin = fixed.lifeAddMax = 8;
  fixed.mpAddMin = fixed.mpAddMax = 2;
  fixed.powerAddMin = fixed.powerAddMax = 2.0f;
  fixed.defenseAddMin = fixed.defenseAddMax = 1.0f;
  fixed.quicknessAddMin = fixed.quicknessAddMax = 0.0f;
  fixed.speedAddMin = fixed.speedAddMax = 0.5f;
  fixed.spilitAddMin = fixed.spilitAddMax = 1.0f;
  CharaGrowth reversed = fixed;  // a minimum above the maximum gives the minimum
  reversed.lifeAddMin = 9;
  reversed.lifeAddMax = 3;
  reversed.powerAddMin = 4.0f;
  reversed.powerAddMax = 1.0f;
  CharaGrowth ranged;  // the defaults: life 5..8, points 1..3, exp 10..15, power 2..5
  auto status = [](int level, int exp, int hp, int mp, float power) {
    CharaStatus s;
    s.level = level;
    s.nowExp = s.maxExp = exp;
    s.nowHP = s.maxHP = hp;
    s.nowMP = s.maxMP = mp;
    s.bPower = power;
    s.bDefense = s.bQuickness = s.bSpeed = s.bSplit = 1.0f;
    return s;
  };
  auto with = [](CharaStatus s, float defense, float quickness, float speed, float spirit) {
    s.bDefense = defense;
    s.bQuickness = quickness;
    s.bSpeed = speed;
    s.bSplit = spirit;
    return s;
  };
  const Case cases[] = {
      {"an ordinary level", status(5, 40, 100, 20, 10), fixed, 0, with(status(6, 52, 108, 22, 12), 2, 1, 1.5f, 2)},
      // The top level: the experience counters stop at 0.
      {"21 to 22", status(21, 300, 100, 20, 10), fixed, 0, with(status(22, 0, 108, 22, 12), 2, 1, 1.5f, 2)},
      {"22 stays 22 and still grows", status(22, 0, 100, 20, 10), fixed, 0,
       with(status(22, 0, 108, 22, 12), 2, 1, 1.5f, 2)},
      {"life and points stop at 999, the stats at 99", with(status(3, 0, 995, 998, 98.5f), 98.5f, 99, 99, 50),
       fixed, 0, with(status(4, 12, 999, 999, 99), 99, 99, 99, 51)},
      {"minimum above maximum", status(3, 0, 100, 20, 10), reversed, 0,
       with(status(4, 12, 109, 22, 14), 2, 1, 1.5f, 2)},
      // Lowest and highest draw: integer gains reach exactly their bounds; a float gain
      // spans one more than its range.
      {"lowest draws", status(3, 0, 100, 20, 10), ranged, 0, with(status(4, 10, 105, 21, 12), 2, 1, 1, 2)},
      {"highest draws", status(3, 0, 100, 20, 10), ranged, 32767,
       with(status(4, 15, 108, 23, 10 + 2 + 32767 / 32768.0f * 4), 1 + 1 + 32767 / 32768.0f * 4,
            1 + 32767 / 32768.0f * 3, 1 + 32767 / 32768.0f * 3, 1 + 1 + 32767 / 32768.0f * 3)},
  };
  InitAllyStatus(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRandomSource([&c] { return c.draw; });
    g_AllyStatus[1] = c.start;
    g_AllyGrowth[1] = c.growth;
    AllyLevelUp(1);
    const CharaStatus& s = g_AllyStatus[1];
    EXPECT_EQ(s.level, c.expect.level);
    EXPECT_EQ(s.nowExp, c.expect.nowExp);
    EXPECT_EQ(s.maxExp, c.expect.maxExp);
    EXPECT_EQ(s.maxHP, c.expect.maxHP);
    EXPECT_EQ(s.nowHP, c.expect.maxHP);
    EXPECT_EQ(s.maxMP, c.expect.maxMP);
    EXPECT_EQ(s.nowMP, c.expect.maxMP);
    EXPECT_FLOAT_EQ(s.bPower, c.expect.bPower);
    EXPECT_FLOAT_EQ(s.bDefense, c.expect.bDefense);
    EXPECT_FLOAT_EQ(s.bQuickness, c.expect.bQuickness);
    EXPECT_FLOAT_EQ(s.bSpeed, c.expect.bSpeed);
    EXPECT_FLOAT_EQ(s.bSplit, c.expect.bSplit);
  }
}

TEST_F(AllyStatusTest, LearningByLevelStopsAtTheSpecials) {
  Skills(4, 0, 2);
  InitAllyStatus(nullptr);
  g_AllyStatus[3].level = 6;
  g_AllySkills[3] = {{0, 6, 0}, {1, 7, 0}, {2, 0, 0}, {3, -1, 0}, {4, 1, 0}, {1, 2, 0}};
  AllyLearnSkills(3);
  const auto& l = g_AllySkills[3];
  EXPECT_EQ(l[0].learned, 1);  // reached
  EXPECT_EQ(l[1].learned, 0);  // not yet
  EXPECT_EQ(l[2].learned, 0);  // never by level
  EXPECT_EQ(l[3].learned, 0);
  EXPECT_EQ(l[4].learned, 0);  // a special ends the walk
  EXPECT_EQ(l[5].learned, 0);  // and nothing after it is looked at
}

TEST_F(AllyStatusTest, EquipmentGivesResistancesByItem) {
  Skills(200, 7);
  g_SkillTable[163].kind = 2;  // not an equipment item
  InitAllyStatus(nullptr);
  CharaStatus& s = g_AllyStatus[4];
  s.bEnIce = 50;  // whatever they were before
  s.bEnGrv = -7;
  g_AllySkills[4] = {{162, 0, 1}, {180, 0, 1}, {181, 0, 0}, {163, 0, 1}, {100, 0, 1},
                     // Entries outside the skill table are no items and are not looked up.
                     {5000, 0, 1}, {-3, 0, 1}};
  ApplyAllyEquipment(4);
  EXPECT_EQ(s.bEnFire, 33);
  EXPECT_EQ(s.bEnStop, 33);
  EXPECT_EQ(s.bEnIce, 0);
  EXPECT_EQ(s.bEnGrv, 0);
  EXPECT_EQ(s.bEnHard, 0);
  EXPECT_EQ(s.bEnSeal, 0);
  EXPECT_EQ(s.bEnLess, 0);
  g_AllySkills[4] = {{177, 0, 1}, {178, 0, 1}, {179, 0, 1}};
  ApplyAllyEquipment(4);
  EXPECT_EQ(s.bEnLess, 99);
  EXPECT_EQ(s.bEnFire, 0);
}

TEST_F(AllyStatusTest, ExportWritesTheStatusOrOnlyTheResistances) {
  Skills(5, 0);
  InitAllyStatus(nullptr);
  CharaStatus& s = g_AllyStatus[10];
  s.level = 9;
  s.bEnSeal = 33;
  s.scut02 = 4;
  g_AllySkills[10] = {{0, 1, 1}, {1, 1, 0}};
  engine->flags.SetEventFlagNum("E_SKL_Able_Cha10_Learn[1]", 7);
  ExportAllyVariables(engine->flags, 10, true);
  EXPECT_EQ(Var("E_S_Ally_bEnSeal[10]"), 33);
  EXPECT_FALSE(Has("E_S_Ally_level[10]"));
  EXPECT_FALSE(Has("E_SKL_Able_Cha10_Learn[0]"));
  ExportAllyVariables(engine->flags, 10, false);
  EXPECT_EQ(Var("E_S_Ally_level[10]"), 9);
  EXPECT_EQ(Var("E_S_Ally_scut02[10]"), 4);
  EXPECT_EQ(Var("E_S_Ally_actionPat[10]"), 1);
  EXPECT_EQ(Var("E_SKL_Able_Cha10_Learn[0]"), 1);
  EXPECT_EQ(Var("E_SKL_Able_Cha10_Learn[1]"), 7);  // an entry not learned is left as it was
}

TEST_F(AllyStatusTest, AllyNumbersOutsideTheParty) {
  // Before the tables exist nothing is touched.
  AllyLevelUp(0);
  AllyLearnSkills(0);
  ExportAllyVariables(engine->flags, 0, false);
  EXPECT_FALSE(Has("E_S_Ally_level[0]"));
  InitAllyStatus(nullptr);
  for (int ally : {-1, 11, 12, 1000, -2147483647 - 1}) {
    SCOPED_TRACE(ally);
    AllyLevelUp(ally);
    AllyLearnSkills(ally);
    ApplyAllyEquipment(ally);
    ExportAllyVariables(engine->flags, ally, false);
    EXPECT_FALSE(Has("E_S_Ally_level[" + std::to_string(ally) + "]"));
    EXPECT_FALSE(Has("E_S_Ally_bEnFire[" + std::to_string(ally) + "]"));
  }
  for (int n = 0; n < kAllyCount; ++n) EXPECT_EQ(g_AllyStatus[n].level, 1);
}

}  // namespace
