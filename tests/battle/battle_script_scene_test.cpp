// The battle's script functions on the scene as a whole: what they read of their
// positions (point or cell mode), what they answer outside a battle, and the argument
// errors that end a script's call.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_script_functions.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/ziki_pty.h"
#include "save/ally_status.h"
#include "support/event_main_fixture.h"
#include "world3d/map_simple_pty.h"

namespace {

class BattleSceneScript : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const luaL_Reg* r = kBattleSceneFunctions; r->name; ++r) lua_register(L, r->name, r->func);
    engine->SetScene(&story);
  }
  void TearDown() override {
    engine->SetScene(nullptr);
    EngineTest::TearDown();
  }
  std::string Call(const std::string& code) {
    if (luaL_dostring(L, ("return " + code).c_str()) != 0) {
      std::string e = std::string("error: ") + lua_tostring(L, -1);
      lua_settop(L, 0);
      return e;
    }
    EXPECT_EQ(lua_gettop(L), 1) << code << " pushes one result";
    char b[32];
    std::snprintf(b, sizeof b, "%g", lua_tonumber(L, -1));
    lua_settop(L, 0);
    return b;
  }
  FakeScene story;
};

TEST_F(BattleSceneScript, OutsideABattleNothingIsPlacedAndTheEndsAreNotMet) {
  const struct {
    const char* code;
    const char* result;
  } cases[] = {
      {"ScSetAlly(0, 1, 0, 1, 0.5, 0)", "-1"},
      {"ScSetAlly(1, 3, 3, 0.5, 0)", "-1"},
      {"ScSetEnemy(0, 1, 0, 1, 0.5, 1000)", "-1"},
      {"ScSetEnemy(1, 3, 3, 0.5, 1000, 4)", "-1"},
      {"ScSetObject(1, 3, 3, 0, 'box', 1)", "-1"},
      {"ScSetEffectObject(0, 1, 2, 3, 0, 'fx.lua')", "-1"},
      {"ScDeleteEffectObject(4)", "0"},
      {"ScSetEnemyInMemory()", "0"},
      {"ScSetEnemyInMemory(1000, 1001)", "0"},
      {"ScCheckAllEnemyDestroy()", "0"},
      {"ScCheckAllAllyEnableCombat()", "0"},
      {"ScCheckBrokenObjCount()", "0"},
      {"ScCheckIsDeadChara(65538)", "0"},
      {"ScGetPlayerLevel()", "0"},
      {"ScGetAllyPartyLevel()", "0"},
      {"ScGetGameWorldTime()", "0"},
      {"ScSetMapTimeLimit(1000)", "0"},
      {"ScSetMapMaxEnemyCount(3)", "0"},
      {"ScMapInitRandom()", "0"},
      {"ScMapExecuteRandom()", "0"},
      {"ScMapDestroyRandom()", "0"},
      {"ScMapJump('map_0000set.lua')", "0"},
      {"ScMapJump(nil, 3, 1.0, 0.0, 2.0, 0)", "0"},
      {"ScMoveCameraChara(3, 4)", "0"},
      {"ScPlayBattleStartVoice()", "0"},
      {"ScAddCharaTargetPos(1, 65538, 3, 4)", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Call(c.code), c.result) << c.code;
  // Without a battle no map changed, so the script goes on at the next frame.
  EXPECT_EQ(engine->skipNextUpdate, 0);
}

TEST_F(BattleSceneScript, ArgumentErrorsShowWhereEachPositionModeReads) {
  const struct {
    const char* code;
    int argument;
  } cases[] = {
      // Point mode reads x, y, z; cell mode a column and a row; the rest follows them.
      {"ScSetAlly()", 1},
      {"ScSetAlly(0, 1, 2)", 4},
      {"ScSetAlly(0, 1, 2, 3)", 5},
      {"ScSetAlly(0, 1, 2, 3, 0.5)", 6},
      {"ScSetAlly(1, 3)", 3},
      {"ScSetAlly(1, 3, 3)", 4},
      {"ScSetAlly(1, 3, 3, 0.5)", 5},
      {"ScSetAlly('x', 3, 3, 0.5, 0)", 1},
      {"ScSetEnemy(1, 3, 3, 0.5)", 5},
      {"ScSetEnemy(0, 1, 2, 3, 0.5)", 6},
      {"ScSetEnemy(1, 3, 3, 0.5, 1000, 'high')", 6},
      {"ScSetObject(1, 3, 3, 0, 'box')", 6},
      {"ScSetObject(1, 3, 3, 0, {}, 1)", 5},
      {"ScSetEffectObject(1, 3, 3, 0)", 5},
      {"ScSetEffectObject(0, 1, 2, 3, 0)", 6},
      {"ScDeleteEffectObject()", 1},
      {"ScSetEnemyInMemory(1000, 'x')", 2},
      {"ScCheckIsDeadChara()", 1},
      {"ScSetMapTimeLimit()", 1},
      {"ScSetMapMaxEnemyCount('many')", 1},
      {"ScMoveCameraChara(3)", 2},
      {"ScAddCharaTargetPos(0, 65538, 1, 2)", 5},
      {"ScAddCharaTargetPos(1, nil, 1, 2)", 2},
      {"ScAddCharaTargetPos(1, 65538, 1)", 4},
      // The map-number form reads the last five values, the last one unused but needed.
      {"ScMapJump()", 1},
      {"ScMapJump(nil, 3, 1.0, 0.0, 2.0)", 1},
      {"ScMapJump(nil, 'x', 1.0, 0.0, 2.0, 0)", 2},
      {"ScMapJump(nil, nil, 3, 1.0, 'y', 2.0, 0)", 5},
  };
  for (const auto& c : cases) {
    const std::string result = Call(c.code);
    EXPECT_NE(result.find("bad argument #" + std::to_string(c.argument)), std::string::npos)
        << c.code << " gave " << result;
  }
}

// A battle scene whose one unit the test holds, on a 20 x 20 grid of cells of 1.0 (no map
// files: only the cell centres are asked for).
class ProbeBattle : public C_SceneGame_Dummy {
 public:
  C_BaseChara* GetCharaByHandle(CharaHandle handle) override { return handle == unit.handle ? &unit : nullptr; }
  C_AnimeChara unit;
};

class BattleSceneScriptInBattle : public BattleSceneScript {
 protected:
  void SetUp() override {
    BattleSceneScript::SetUp();
    battle = std::make_unique<ProbeBattle>();
    battle->unit.handle = 0x10002;
    auto* grid = new C_MapSimplePty();
    grid->layoutSize[0] = grid->layoutSize[1] = 20;
    battle->map = grid;
    engine->SetScene(battle.get());
    savedCurrent_ = g_CurrentScene;
    g_CurrentScene = battle.get();
  }
  void TearDown() override {
    g_CurrentScene = savedCurrent_;
    engine->SetScene(nullptr);
    battle.reset();
    FreeAllyTables();
    BattleSceneScript::TearDown();
  }
  std::unique_ptr<ProbeBattle> battle;

 private:
  C_BaseScene* savedCurrent_ = nullptr;
};

TEST_F(BattleSceneScriptInBattle, TheMapIsWonOnlyAgainstAQuota) {
  // Before any member is placed the party is down and its level is 1.
  EXPECT_EQ(Call("ScCheckAllAllyEnableCombat()"), "1");
  EXPECT_EQ(Call("ScGetAllyPartyLevel()"), "1");
  const struct {
    int32_t quota, defeated;
    const char* result;
  } cases[] = {{-1, 0, "0"}, {-1, 40, "0"}, {0, 3, "0"}, {3, 2, "0"}, {3, 3, "1"}, {3, 5, "1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Call("ScSetMapMaxEnemyCount(" + std::to_string(c.quota) + ")"), "0");
    EXPECT_EQ(battle->enemyQuota, c.quota);
    battle->defeatedCount = c.defeated;
    EXPECT_EQ(Call("ScCheckAllEnemyDestroy()"), c.result) << c.quota << " " << c.defeated;
  }
  EXPECT_EQ(Call("ScSetMapTimeLimit(90000)"), "0");
  EXPECT_EQ(battle->timeLimit, 90000);
  battle->worldTime = 1234;
  EXPECT_EQ(Call("ScGetGameWorldTime()"), "1234");
}

TEST_F(BattleSceneScriptInBattle, ThePlayersLevelIsThatOfTheFirstRecord) {
  EXPECT_EQ(Call("ScGetPlayerLevel()"), "0");  // no records yet
  InitAllyStatus();
  g_AllyStatus[0].level = 7;
  g_AllyStatus[1].level = 12;
  battle->allyStatus = g_AllyStatus;
  EXPECT_EQ(Call("ScGetPlayerLevel()"), "7");
}

TEST_F(BattleSceneScriptInBattle, PositionsInPointAndCellMode) {
  const struct {
    const char* code;
    m3d::Vec3 goal;
  } cases[] = {
      {"ScAddCharaTargetPos(0, 65538, 1.5, 2, -3)", {1.5f, 2, -3}},
      // The cell centre, taken whole: the grid is centred on the origin, rows run to -z.
      {"ScAddCharaTargetPos(1, 65538, 3, 4)", {-6.5f, 1, 5.5f}},
      {"ScAddCharaTargetPos(7, 65538, 0, 0)", {-9.5f, 1, 9.5f}},
  };
  for (const auto& c : cases) {
    battle->unit.pendingGoals.clear();
    EXPECT_EQ(Call(c.code), "0");
    ASSERT_EQ(battle->unit.pendingGoals.size(), 1u) << c.code;
    const m3d::Vec3 g = battle->unit.pendingGoals.front();
    EXPECT_FLOAT_EQ(g.x, c.goal.x) << c.code;
    EXPECT_FLOAT_EQ(g.y, c.goal.y) << c.code;
    EXPECT_FLOAT_EQ(g.z, c.goal.z) << c.code;
  }
  // Without a current scene the cell is the origin.
  g_CurrentScene = nullptr;
  battle->unit.pendingGoals.clear();
  EXPECT_EQ(Call("ScAddCharaTargetPos(1, 65538, 3, 4)"), "0");
  ASSERT_EQ(battle->unit.pendingGoals.size(), 1u);
  EXPECT_EQ(battle->unit.pendingGoals.front().x, 0.0f);
  EXPECT_EQ(battle->unit.pendingGoals.front().z, 0.0f);
  // A handle of nobody adds no goal.
  EXPECT_EQ(Call("ScAddCharaTargetPos(0, 65539, 1, 2, 3)"), "0");
  EXPECT_EQ(battle->unit.pendingGoals.size(), 1u);
}

TEST_F(BattleSceneScriptInBattle, TheCameraAnchorWalksToACellOnlyWhenSlotZeroIsTheAnchor) {
  battle->CreatePools();
  C_ZikiPty& slot0 = battle->partyPool[0];
  slot0.kind = 0;
  slot0.position = {2, 0.25f, 2};
  EXPECT_EQ(Call("ScMoveCameraChara(3, 4)"), "0");
  EXPECT_EQ(slot0.moving, 0);
  slot0.kind = -1;
  EXPECT_EQ(Call("ScMoveCameraChara(3, 4)"), "0");
  EXPECT_EQ(slot0.moving, 1);
  // The cell's centre at the anchor's own height.
  EXPECT_FLOAT_EQ(slot0.moveTarget.x, -6.5f);
  EXPECT_FLOAT_EQ(slot0.moveTarget.y, 0.25f);
  EXPECT_FLOAT_EQ(slot0.moveTarget.z, 5.5f);
}

TEST_F(BattleSceneScriptInBattle, AMapChangeHoldsTheScriptForOneFrame) {
  EXPECT_EQ(Call("ScMapJump(5)"), "0");
  EXPECT_STREQ(battle->mapSettingName, "5");
  EXPECT_EQ(engine->skipNextUpdate, 1);
  EXPECT_EQ(engine->Update(), 0);
  EXPECT_EQ(engine->skipNextUpdate, 0);
  EXPECT_EQ(Call("ScMapJump(nil, 3, 1.0, 0.0, 2.0, 0)"), "0");
  EXPECT_EQ(engine->skipNextUpdate, 1);
}

}  // namespace
