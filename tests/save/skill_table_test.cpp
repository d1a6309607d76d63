// The skill table and the skills' effects as the loader reads them from the flat tables
// of skillSettings.lua and skillEffect.lua.
#include <gtest/gtest.h>

#include <string>

#include "core/lua_state.h"
#include "save/skill_table.h"

namespace {

class SkillTableTest : public ::testing::Test {
 protected:
  void SetUp() override { L = NewDataLuaState(); }
  void TearDown() override {
    lua_close(L);
    g_SkillTable.clear();
    g_SkillEffectTable.clear();
    g_SkillCount = g_SpecialCount = 0;
  }
  void Run(const std::string& text) {
    ASSERT_EQ(LoadLuaText(L, text.data(), text.size(), "=test"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
  }
  lua_State* L = nullptr;
};

TEST_F(SkillTableTest, RowsOfTwelveValuesInFieldOrder) {
  // Two whole rows and the name of a third: the row the table ends inside is dropped.
  Run("g_SkillState = {"
      " 'Slash', 11, 4, 1, 2.5, -1, 40000, 200, 30, 1.5, 3, 75,"
      " 'Guard', 0, 1, 4, 0, 3.25, 5, -3, 0, 0, -1, 2,"
      " 'Broken' }\n"
      "g_SpecialState = { 'Nova', 13, 0, 3, 8, 4, 0, 10, 90, 2, -1, 0 }\n");
  ReadSkillTables(L);
  ASSERT_EQ(g_SkillCount, 2);
  ASSERT_EQ(g_SpecialCount, 1);
  ASSERT_EQ(g_SkillTable.size(), 3u);
  const SkillRecord& s = g_SkillTable[0];
  EXPECT_STREQ(s.name, "Slash");
  EXPECT_EQ(s.shotCode, 11);
  EXPECT_EQ(s.kind, 4);
  EXPECT_EQ(s.targetMode, 1);
  EXPECT_FLOAT_EQ(s.reach, 2.5f);
  EXPECT_FLOAT_EQ(s.radius, -1.0f);
  EXPECT_EQ(s.learnCost, -25536);  // 16 bits of 40000
  EXPECT_EQ(s.mpCost, -56);        // 8 bits of 200, compared as signed
  EXPECT_FLOAT_EQ(s.power, 30.0f);
  EXPECT_FLOAT_EQ(s.powerRate, 1.5f);
  EXPECT_EQ(s.statusKind, 3);
  EXPECT_EQ(s.statusValue, 75);
  EXPECT_EQ(s.number, 0);
  EXPECT_EQ(g_SkillTable[1].mpCost, -3);
  EXPECT_FLOAT_EQ(g_SkillTable[1].radius, 3.25f);
  EXPECT_EQ(g_SkillTable[1].number, 1);
  // The specials are numbered on after the ordinary skills.
  EXPECT_STREQ(g_SkillTable[2].name, "Nova");
  EXPECT_EQ(g_SkillTable[2].number, 2);
  EXPECT_TRUE(IsBulletSkill(0));
  EXPECT_FALSE(IsBulletSkill(1));
  EXPECT_TRUE(IsBulletSkill(2));
  EXPECT_FALSE(IsBulletSkill(3));
  EXPECT_FALSE(IsBulletSkill(-1));
}

TEST_F(SkillTableTest, NamesAreCutToTheirFieldAndOddValuesReadZero) {
  struct Case {
    const char* name;      // Lua expression of the name
    const char* expected;  // what the 35-byte field holds
  };
  const Case cases[] = {
      {"string.rep('a', 34)", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"string.rep('b', 60)", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
      // 33 bytes and a two-byte character: the character does not fit and is left out
      // whole, never its first byte alone.
      {"string.rep('c', 33) .. '\\130\\160'", "ccccccccccccccccccccccccccccccccc"},
      {"{}", ""},
      {"7", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(std::string("g_SkillState = { ") + c.name + ", 'x', {}, 0, 0, 0, 0, 0, 0, 0, 0, 0 }");
    ReadSkillTables(L);
    ASSERT_EQ(g_SkillCount, 1);
    EXPECT_STREQ(g_SkillTable[0].name, c.expected);
    EXPECT_EQ(g_SkillTable[0].shotCode, 0);  // a text that is no number
    EXPECT_EQ(g_SkillTable[0].kind, 0);      // a table
  }
}

TEST_F(SkillTableTest, MissingOrNonTableTablesGiveNoRows) {
  for (const char* text : {"", "g_SkillState = 5 g_SpecialState = 'x'", "g_SkillState = {} g_SpecialState = {1, 2}"}) {
    SCOPED_TRACE(text);
    g_SkillTable.assign(4, SkillRecord{});
    Run(text);
    ReadSkillTables(L);
    EXPECT_EQ(g_SkillCount, 0);
    EXPECT_EQ(g_SpecialCount, 0);
    EXPECT_TRUE(g_SkillTable.empty());
  }
}

TEST_F(SkillTableTest, EffectEntriesBySkill) {
  Run("g_SkillEffect = {"
      " 2, 'fx_slash.x', 1, 0.5, 1, -2,  12, 0, 9, 9, 9,"
      " 0,"
      " -4,"
      " 1, string.rep('n', 70), 0, 0, 0, 0 }\n");
  ASSERT_EQ(ReadSkillEffects(L), 4);
  const SkillEffect& a = g_SkillEffectTable[0];
  EXPECT_EQ(a.index, 0);
  ASSERT_EQ(a.stepCount, 2);
  ASSERT_EQ(a.steps.size(), 2u);
  EXPECT_STREQ(a.steps[0].fileName, "fx_slash.x");
  EXPECT_EQ(a.steps[0].effectNumber, -1);
  EXPECT_EQ(a.steps[0].atTarget, 1);
  EXPECT_FLOAT_EQ(a.steps[0].offsetX, 0.5f);
  EXPECT_FLOAT_EQ(a.steps[0].offsetZ, -2.0f);
  EXPECT_STREQ(a.steps[1].fileName, "");
  EXPECT_EQ(a.steps[1].effectNumber, 12);
  // A count of 0 or less has no steps, and the next entry is the next skill's.
  EXPECT_EQ(g_SkillEffectTable[1].stepCount, 0);
  EXPECT_EQ(g_SkillEffectTable[2].stepCount, 0);
  EXPECT_EQ(g_SkillEffectTable[3].index, 3);
  // A file name past its field keeps the 63 bytes that fit.
  EXPECT_EQ(std::string(g_SkillEffectTable[3].steps[0].fileName), std::string(63, 'n'));
}

TEST_F(SkillTableTest, AnEffectEntryCutShortKeepsItsWholeSteps) {
  struct Case {
    const char* table;
    int entries;
    int lastSteps;
  };
  const Case cases[] = {
      // Three steps promised, one and a half there.
      {"{ 0, 3, 5, 0, 0, 0, 0, 6, 1 }", 2, 1},
      // A wild count reads only what is there.
      {"{ 1e9, 'a.x', 0, 0, 0, 0 }", 1, 1},
      {"{ 2 }", 1, 0},
      {"'not a table'", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Run(std::string("g_SkillEffect = ") + c.table);
    ASSERT_EQ(ReadSkillEffects(L), c.entries);
    if (c.entries == 0) continue;
    const SkillEffect& last = g_SkillEffectTable.back();
    EXPECT_EQ(last.stepCount, c.lastSteps);
    EXPECT_EQ(last.steps.size(), static_cast<size_t>(c.lastSteps));
  }
}

}  // namespace
