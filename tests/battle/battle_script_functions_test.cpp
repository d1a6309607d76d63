// The battle's script functions as scripts call them: the party's skill lists and levels,
// and the orders and AI settings of single units by handle, with the argument errors
// that end a script's call before anything changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_script_functions.h"
#include "chara3d/anime_chara.h"
#include "gfx2d/sprite.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "scene/base_scene.h"
#include "support/battle_services_double.h"
#include "support/event_main_fixture.h"

namespace {

// A scene that is a battle as far as the script functions can tell: it resolves handles
// through the unit lists of the battle double and records the growth steps it is asked
// for (running the party's own rules, so the levels move as in a game).
class ScriptBattle : public C_BaseScene, public testsupport::BattleServicesDouble {
 public:
  ScriptBattle() : C_BaseScene(kSceneGame) {}
  void LevelUp(int ally) override {
    levelsSeen.push_back(g_AllyStatus[ally].level);
    C_BaseScene::LevelUp(ally);
  }
  void LearnSkills(int ally) override {
    ++learnCalls;
    C_BaseScene::LearnSkills(ally);
  }
  void ExportAlly(int ally, bool resistancesOnly) override {
    exports.push_back(resistancesOnly ? -1 - ally : ally);
  }
  std::vector<int> levelsSeen;
  int learnCalls = 0;
  std::vector<int> exports;  // ally, or -1 - ally for a resistances-only export
};

class BattleScript : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const luaL_Reg* list : {kBattlePartyFunctions, kBattleUnitFunctions})
      for (const luaL_Reg* r = list; r->name; ++r) lua_register(L, r->name, r->func);
    savedSkills_ = g_SkillTable;
    savedSkillCount_ = g_SkillCount;
    InitAllyStatus();
    ASSERT_NE(g_AllyStatus, nullptr);
    // Three ordinary skills, then one special.
    g_SkillTable.clear();
    const char* names[] = {"Fire", "Ice", "Heal", "Special"};
    for (int i = 0; i < 4; ++i) {
      SkillRecord r;
      r.number = static_cast<int16_t>(i);
      r.learnCost = static_cast<int16_t>(10 * (i + 1));
      r.mpCost = static_cast<int8_t>(i + 2);
      std::snprintf(r.name, sizeof r.name, "%s", names[i]);
      g_SkillTable.push_back(r);
    }
    g_SkillCount = 3;
    for (auto& list : g_AllySkills) list.clear();
    unit.handle = 0x10002;
    other.handle = 0x20003;
    unit.life = 10;
    unit.maxLife = 99;
    battle = std::make_unique<ScriptBattle>();
    battle->sides[0] = {&unit};
    battle->sides[2] = {&other};
    unit.scene = battle.get();
    engine->SetScene(battle.get());
  }
  void TearDown() override {
    engine->SetScene(nullptr);
    unit.scene = nullptr;
    battle.reset();
    FreeAllyTables();
    for (auto& list : g_AllySkills) list.clear();
    g_SkillTable = savedSkills_;
    g_SkillCount = savedSkillCount_;
    EngineTest::TearDown();
  }

  // The call's one result as text ("" for the empty text); "error: ..." for a Lua error.
  std::string Call(const std::string& code) {
    if (luaL_dostring(L, ("return " + code).c_str()) != 0) {
      std::string e = std::string("error: ") + lua_tostring(L, -1);
      lua_pop(L, 1);
      return e;
    }
    EXPECT_EQ(lua_gettop(L), 1) << code << " pushes one result";
    std::string v = lua_type(L, -1) == LUA_TNUMBER ? Number(lua_tonumber(L, -1)) : lua_tostring(L, -1);
    lua_settop(L, 0);
    return v;
  }
  static std::string Number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  std::string H(const C_BaseChara& c) const { return std::to_string(c.handle); }

  // Made once the engine exists, and gone before it: a scene holds on to its engine.
  std::unique_ptr<ScriptBattle> battle;
  C_AnimeChara unit, other;

 private:
  std::vector<SkillRecord> savedSkills_;
  int32_t savedSkillCount_ = 0;
};

struct Case {
  const char* code;
  const char* result;
};

TEST_F(BattleScript, SkillListsAreWalkedUpToTheFirstSpecialAndCheckedAgainstTheTable) {
  // Member 2: Ice learned, Fire not, Heal learned, the special learned, and an ordinary
  // skill after the special that no walk may reach.
  g_AllySkills[2] = {{1, 0, 1}, {0, 0, 0}, {2, 0, 1}, {3, 0, 1}, {0, 0, 1}};
  // Member 4's list holds a number the table does not have.
  g_AllySkills[4] = {{-5, 0, 1}, {1, 0, 1}};
  // Member 0: entries taken directly, a special among them and a number past the table.
  g_AllySkills[0] = {{0, 0, 0}, {3, 0, 1}, {99, 0, 0}};
  const Case cases[] = {
      {"ScGetSkillName(1)", "Ice"},
      {"ScGetSkillName(3)", "Special"},
      {"ScGetSkillName(-1)", ""},
      {"ScGetSkillName(4)", ""},
      {"ScGetSkillNameFromLearnedNo(2, 0)", "Ice"},
      {"ScGetSkillNameFromLearnedNo(2, 1)", "Heal"},
      {"ScGetSkillNameFromLearnedNo(2, 2)", ""},  // the special is never counted
      {"ScGetSkillNameFromLearnedNo(2, 5)", ""},
      {"ScGetSkillNameFromLearnedNo(2, -1)", ""},
      {"ScGetSkillNameFromLearnedNo(11, 0)", ""},
      {"ScGetSkillNameFromLearnedNo(-1, 0)", ""},
      {"ScGetSkillNameFromLearnedNo(4, 0)", ""},  // no name for a number outside the table
      {"ScGetSkillNameFromLearnedNo(4, 1)", "Ice"},
      {"ScGetLearnedSkillCount(2)", "2"},
      {"ScGetLearnedSkillCount(11)", "0"},
      {"ScGetLearnedSkillCount(-3)", "0"},
      {"ScIsLearnedSkill(2, 1)", "1"},
      {"ScIsLearnedSkill(2, 0)", "0"},
      {"ScIsLearnedSkill(2, 3)", "0"},  // a learned special is not among the skills
      {"ScIsLearnedSkill(11, 1)", "0"},
      {"ScGetLearnSkillLearnCost(0)", "10"},
      {"ScGetLearnSkillLearnCost(1)", "40"},  // the special's own cost
      {"ScGetLearnSkillLearnCost(2)", "0"},   // no record for a number past the table
      {"ScGetLearnSkillLearnCost(3)", "0"},
      {"ScGetLearnSkillLearnCost(-1)", "0"},
      {"ScGetLearnSkillUseMP(0)", "2"},
      {"ScGetLearnSkillUseMP(1)", "5"},
      {"ScGetLearnSkillUseMP(2)", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.code), c.result) << c.code;
}

TEST_F(BattleScript, LearningMarksTheFirstOrdinaryEntryOnly) {
  g_AllySkills[2] = {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(Call("ScLearnSkill(2, 0)"), "0");
  EXPECT_EQ(g_AllySkills[2][0].learned, 1);
  EXPECT_EQ(g_AllySkills[2][1].learned, 0);
  // Behind the special: not part of the ordinary list, so nothing is learned.
  EXPECT_EQ(Call("ScLearnSkill(2, 1)"), "0");
  EXPECT_EQ(g_AllySkills[2][3].learned, 0);
  EXPECT_EQ(Call("ScLearnSkill(11, 0)"), "0");
  EXPECT_EQ(Call("ScIsLearnedSkill(2, 0)"), "1");
}

TEST_F(BattleScript, CompelledLevelUpRunsTheCountFixedBeforeTheFirstStep) {
  g_AllyStatus[3].level = 20;
  EXPECT_EQ(Call("ScCompelAllyLevelUp(3, 25)"), "0");
  // Five steps, the last three finding the member at the top level already.
  EXPECT_EQ(battle->levelsSeen, (std::vector<int>{20, 21, 22, 22, 22}));
  EXPECT_EQ(g_AllyStatus[3].level, 22);
  EXPECT_EQ(battle->learnCalls, 1);
  EXPECT_EQ(battle->exports, std::vector<int>{3});

  battle->levelsSeen.clear();
  battle->exports.clear();
  const char* nothing[] = {"ScCompelAllyLevelUp(3, 22)", "ScCompelAllyLevelUp(3, 5)",
                           "ScCompelAllyLevelUp(11, 25)", "ScCompelAllyLevelUp(-1, 25)"};
  for (const char* code : nothing) EXPECT_EQ(Call(code), "0") << code;
  EXPECT_TRUE(battle->levelsSeen.empty());
  EXPECT_TRUE(battle->exports.empty());
  EXPECT_EQ(battle->learnCalls, 1);

  engine->SetScene(nullptr);
  g_AllyStatus[4].level = 1;
  EXPECT_EQ(Call("ScCompelAllyLevelUp(4, 3)"), "0");
  EXPECT_EQ(g_AllyStatus[4].level, 1);
}

TEST_F(BattleScript, AutoSkillSettings) {
  const struct {
    const char* args;
    int32_t ms;
  } frequencies[] = {{"0", 3000}, {"1", 6000}, {"2", 10000}, {"5", 6000}, {"-1", 6000}};
  for (const auto& f : frequencies) {
    EXPECT_EQ(Call("ScSetAutoSkillUseFrequency(" + H(unit) + ", " + f.args + ")"), "0");
    EXPECT_EQ(unit.aiSkillFrequency, std::stoi(f.args));
    EXPECT_EQ(unit.aiSkillMs, f.ms) << f.args;
  }

  const struct {
    const char* weights;
    float expected[4];
  } rates[] = {
      {"1, 1, 2, 0", {0.25f, 0.25f, 0.5f, 0.0f}},
      {"0, 3, 0, 1", {0.0f, 0.75f, 0.0f, 0.25f}},
      // Weights that share nothing out mean no skill: no division by their zero sum.
      {"0, 0, 0, 0", {0, 0, 0, 0}},
      {"1, -1, 0, 0", {0, 0, 0, 0}},
  };
  for (const auto& r : rates) {
    unit.aiSkillWeights[0] = 9;
    EXPECT_EQ(Call("ScSetAutoSkillUseRate(" + H(unit) + ", " + r.weights + ")"), "0");
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(unit.aiSkillWeights[i], r.expected[i]) << r.weights << " " << i;
  }

  const char* setters[] = {"Attack", "MultiAttack", "Recover", "MultiRecover",
                           "RecState", "MultiRecState", "Assist", "Other"};
  for (int i = 0; i < 8; ++i) {
    const std::string call = std::string("ScSetAutoSkill") + setters[i] + "SkillNo(" + H(unit) + ", ";
    EXPECT_EQ(Call(call + std::to_string(10 + i) + ")"), "0");
    EXPECT_EQ(unit.aiSkills[i], 10 + i) << setters[i];
    // Stored as its low 16 bits.
    EXPECT_EQ(Call(call + "65537)"), "0");
    EXPECT_EQ(unit.aiSkills[i], 1) << setters[i];
    EXPECT_EQ(Call(call + "-1)"), "0");
    EXPECT_EQ(unit.aiSkills[i], -1) << setters[i];
  }

  EXPECT_EQ(Call("ScSetAutoSkillHelpTargetChara(" + H(unit) + ", " + H(other) + ")"), "0");
  EXPECT_EQ(unit.aiHelpTarget, &other);
  // A target handle that names nobody leaves the setting.
  EXPECT_EQ(Call("ScSetAutoSkillHelpTargetChara(" + H(unit) + ", 77)"), "0");
  EXPECT_EQ(unit.aiHelpTarget, &other);
}

TEST_F(BattleScript, RecoverLifeAddsTheTruncatedShareAndCapsOnlyTheTop) {
  const struct {
    int32_t life, maxLife;
    const char* rate;
    int32_t expected;
  } cases[] = {
      {10, 99, "0.3", 39}, {50, 99, "2.0", 99}, {0, 99, "0.5", 0}, {-3, 99, "0.5", -3},
      {50, 100, "-0.25", 25}, {10, 100, "-0.5", -40}, {98, 99, "0.005", 98},
  };
  for (const auto& c : cases) {
    unit.life = c.life;
    unit.maxLife = c.maxLife;
    EXPECT_EQ(Call("ScRecoverLife(" + H(unit) + ", " + c.rate + ")"), "0");
    EXPECT_EQ(unit.life, c.expected) << c.life << " " << c.rate;
  }
}

TEST_F(BattleScript, OrdersToAUnit) {
  unit.pendingGoals = {{1, 0, 1}, {2, 0, 2}};
  EXPECT_EQ(Call("ScResetCharaTargetPos(" + H(unit) + ")"), "0");
  EXPECT_TRUE(unit.pendingGoals.empty());

  unit.target = &other;
  unit.pendingGoals = {{4, 0, 4}};
  EXPECT_EQ(Call("ScInitCharaTargetPos(" + H(unit) + ")"), "0");
  EXPECT_EQ(unit.pointGoal, 1);
  EXPECT_EQ(unit.target, nullptr);
  EXPECT_EQ(unit.routeState, kRouteWaiting);
  ASSERT_FALSE(battle->pathQueue.empty());
  EXPECT_EQ(battle->pathQueue.front(), &unit);

  EXPECT_EQ(Call("ScSetTargetChara(" + H(unit) + ", " + H(other) + ")"), "0");
  EXPECT_EQ(unit.target, &other);
  EXPECT_EQ(Call("ScSetActionPattarn(" + H(unit) + ", 2)"), "0");
  EXPECT_EQ(unit.actionPattern, 2);
  EXPECT_EQ(Call("ScSetSubActionPattarn(" + H(unit) + ", 4)"), "0");
  EXPECT_EQ(unit.subPattern, 4);

  // The later radar call decides the picture.
  EXPECT_EQ(Call("ScSetMapTarget(" + H(unit) + ")"), "0");
  EXPECT_EQ(Call("ScSetMapBoss(" + H(unit) + ")"), "0");
  ASSERT_NE(unit.radarIcon, nullptr);
  EXPECT_STREQ(unit.radarIcon->name, "lader02.png");
  EXPECT_EQ(unit.radarIconA, 1);
  EXPECT_EQ(unit.radarIconB, 1);
}

TEST_F(BattleScript, AHandleThatNamesNoUnitChangesNothing) {
  // The unit's slot as an earlier use of it was known (another reuse count), a handle of
  // nobody, and every handle while the scene is no battle->
  const std::string stale = std::to_string(unit.handle - 0x10000);
  for (const std::string& h : {stale, std::string("-1")}) {
    const std::string calls[] = {
        "ScRecoverLife(" + h + ", 1.0)",          "ScResetCharaTargetPos(" + h + ")",
        "ScInitCharaTargetPos(" + h + ")",        "ScSetTargetChara(" + h + ", " + H(other) + ")",
        "ScSetTargetChara(" + H(unit) + ", " + h + ")", "ScSetActionPattarn(" + h + ", 3)",
        "ScSetSubActionPattarn(" + h + ", 3)",    "ScSetMapBoss(" + h + ")",
        "ScSetAutoSkillUseRate(" + h + ", 1, 0, 0, 0)", "ScSetAutoSkillUseFrequency(" + h + ", 2)",
        "ScSetAutoSkillOtherSkillNo(" + h + ", 5)",
    };
    for (const std::string& c : calls) EXPECT_EQ(Call(c), "0") << c;
  }
  EXPECT_EQ(unit.life, 10);
  EXPECT_EQ(unit.target, nullptr);
  EXPECT_EQ(unit.subPattern, 0);
  EXPECT_EQ(unit.radarIcon, nullptr);
  EXPECT_EQ(unit.aiSkillMs, -1);
  EXPECT_EQ(unit.aiSkills[7], -1);
  EXPECT_TRUE(battle->pathQueue.empty());

  FakeScene story;
  engine->SetScene(&story);
  EXPECT_EQ(Call("ScRecoverLife(" + H(unit) + ", 1.0)"), "0");
  EXPECT_EQ(Call("ScSetMapTarget(" + H(unit) + ")"), "0");
  EXPECT_EQ(unit.life, 10);
  EXPECT_EQ(unit.radarIcon, nullptr);
}

TEST_F(BattleScript, ArgumentErrorsEndTheCallBeforeAnythingChanges) {
  g_AllySkills[2] = {{0, 0, 0}};
  const std::string h = H(unit);
  const struct {
    std::string code;
    int argument;
  } cases[] = {
      {"ScGetSkillName()", 1},
      {"ScGetSkillName('x')", 1},
      {"ScIsLearnedSkill(2)", 2},
      {"ScLearnSkill(2, {})", 2},
      {"ScLearnSkill(nil, 0)", 1},
      {"ScGetSkillNameFromLearnedNo(2)", 2},
      {"ScGetLearnedSkillCount()", 1},
      {"ScGetLearnSkillUseMP(true)", 1},
      {"ScGetLearnSkillLearnCost()", 1},
      {"ScCompelAllyLevelUp(2)", 2},
      {"ScRecoverLife(" + h + ")", 2},
      {"ScRecoverLife('a', 1)", 1},
      {"ScResetCharaTargetPos()", 1},
      {"ScInitCharaTargetPos({})", 1},
      {"ScSetTargetChara(" + h + ")", 2},
      {"ScSetActionPattarn(" + h + ", 'x')", 2},
      {"ScSetSubActionPattarn(" + h + ")", 2},
      {"ScSetMapBoss()", 1},
      {"ScSetMapTarget(nil)", 1},
      {"ScSetAutoSkillAttackSkillNo(" + h + ")", 2},
      {"ScSetAutoSkillOtherSkillNo(" + h + ", {})", 2},
      {"ScSetAutoSkillHelpTargetChara(" + h + ")", 2},
      {"ScSetAutoSkillUseFrequency(" + h + ")", 2},
      {"ScSetAutoSkillUseRate(" + h + ", 1, 1, 1)", 5},
      {"ScSetAutoSkillUseRate(" + h + ", 1, 1, 1, 'w')", 5},
  };
  for (const auto& c : cases) {
    const std::string result = Call(c.code);
    EXPECT_NE(result.find("bad argument #" + std::to_string(c.argument)), std::string::npos)
        << c.code << " gave " << result;
  }
  EXPECT_EQ(g_AllySkills[2][0].learned, 0);
  EXPECT_EQ(unit.life, 10);
  EXPECT_EQ(unit.subPattern, 0);
  EXPECT_EQ(unit.radarIcon, nullptr);
  EXPECT_EQ(unit.aiSkills[0], -1);
  EXPECT_EQ(unit.aiSkillMs, -1);
  for (float w : unit.aiSkillWeights) EXPECT_EQ(w, 0.0f);
  EXPECT_TRUE(battle->levelsSeen.empty());
}

}  // namespace
