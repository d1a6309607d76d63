// The party screens' functions on the ally records: the caps and the step to the next
// present member.
#include <string>

#include "save/ally_status.h"
#include "save/party_status_functions.h"
#include "support/event_main_fixture.h"

namespace {

// Calls the status functions the way a script does, through the Lua state, and checks both places
// that hold an ally's values: the engine's "E_S_Ally_" variables and the g_AllyStatus records.
// SetUp registers the functions once the base fixture has run. A test then calls Records() for a
// party with nobody present and marks the members it needs. The records are global, so TearDown
// frees them to keep one test's party out of the next.
class PartyStatus : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The table ends at an entry with a null name.
    for (const luaL_Reg* r = kPartyStatusScriptFunctions; r->name; ++r) lua_register(L, r->name, r->func);
  }
  void TearDown() override {
    FreeAllyTables();
    EngineTest::TearDown();
  }
  // Eleven members from the defaults (no member files), none present.
  void Records() {
    InitAllyStatus();
    ASSERT_NE(g_AllyStatus, nullptr);
    for (int n = 0; n < kAllyCount; ++n) g_AllyStatus[n].isExist = 0;
  }
  std::string Var(const char* name, int ally) { return std::string(name) + "[" + std::to_string(ally) + "]"; }
  // Putting "return " in front leaves the expression's value on the Lua stack; it is popped after
  // reading, so repeated calls do not pile up.
  double Call(const std::string& code) {
    EXPECT_EQ(luaL_dostring(L, ("return " + code).c_str()), 0) << lua_tostring(L, -1);
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
  }
};

TEST_F(PartyStatus, CapsHoldInTheVariablesAndTheRecords) {
  Records();
  struct Case {
    const char* name;
    double value;
    double expected;
  };
  // Values above a cap by less than one stay as they are: 999.5 against 999 and 99.9 against 99. A
  // whole step over is cut, as 100 to 99.
  const Case cases[] = {
      {"E_S_Ally_level", 25, 22},     {"E_S_Ally_nowHP", 1500, 999}, {"E_S_Ally_maxMP", 999.5, 999.5},
      {"E_S_Ally_bPower", 150, 99},   {"E_S_Ally_bSpeed", 99.9, 99.9}, {"E_S_Ally_bEnStop", 100, 99},
      {"E_S_Ally_bEnFire", 40, 40},
  };
  for (const Case& c : cases) engine->SetFlagNum(Var(c.name, 3), c.value);
  // Nonzero so that the clearing shows: level 25 is over 22, which sets both experience values of
  // member 3 to 0.
  engine->SetFlagNum(Var("E_S_Ally_nowExp", 3), 50);
  engine->SetFlagNum(Var("E_S_Ally_maxExp", 3), 70);
  // A member exactly at the top level keeps its experience.
  engine->SetFlagNum(Var("E_S_Ally_level", 4), 22);
  engine->SetFlagNum(Var("E_S_Ally_nowExp", 4), 5);
  // The last check reads the record, so the value is put there as well as in the variable.
  g_AllyStatus[4].nowExp = 5;
  EXPECT_EQ(Call("ScCheckStatusLimitAll()"), 0);
  for (const Case& c : cases) EXPECT_EQ(engine->GetFlagNum(Var(c.name, 3)), c.expected) << c.name;
  const CharaStatus& s = g_AllyStatus[3];
  EXPECT_EQ(s.level, 22);
  EXPECT_EQ(s.nowExp, 0);
  EXPECT_EQ(s.maxExp, 0);
  EXPECT_EQ(engine->GetFlagNum(Var("E_S_Ally_nowExp", 3)), 0);
  EXPECT_EQ(engine->GetFlagNum(Var("E_S_Ally_maxExp", 3)), 0);
  EXPECT_EQ(s.nowHP, 999);
  EXPECT_EQ(s.bPower, 99.0f);
  EXPECT_EQ(s.bEnStop, 99);
  EXPECT_EQ(engine->GetFlagNum(Var("E_S_Ally_nowExp", 4)), 5);
  EXPECT_EQ(g_AllyStatus[4].nowExp, 5);
}

TEST_F(PartyStatus, NextMemberFromTheRecords) {
  EXPECT_EQ(Call("ScGetNextStatusCharaNo(4, 1)"), 4);  // no records yet
  Records();
  g_AllyStatus[0].isExist = 1;
  g_AllyStatus[10].isExist = 1;
  // With members 0 and 10 present the step wraps at both ends: 10 forward gives 0, and 0 back
  // gives 10. Numbers outside 0 to 10, such as 12 and -3, come back unchanged.
  const struct {
    const char* code;
    double expected;
  } cases[] = {{"ScGetNextStatusCharaNo(10, 1)", 0}, {"ScGetNextStatusCharaNo(0, -1)", 10},
               {"ScGetNextStatusCharaNo(12, 1)", 12}, {"ScGetNextStatusCharaNo(-3, -1)", -3}};
  for (const auto& c : cases) EXPECT_EQ(Call(c.code), c.expected) << c.code;
  // Member 10 is now the only one present, so the search goes round and ends on its starting
  // number.
  g_AllyStatus[0].isExist = 0;
  EXPECT_EQ(Call("ScGetNextStatusCharaNo(10, 1)"), 10);
}

}  // namespace
