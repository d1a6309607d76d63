// The battle scene's map loading: an incomplete map set leaves an empty map without a
// program, the random map set makes a floor with its caption, the map program replaces
// the battle program's functions before its Init runs, the party's feel sets the action
// period, a random floor's spawners go to free cells only, and the floor's end jumps.
#include <cstring>
#include <memory>
#include <string>

#include "battle/random_floor.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/generate_chara.h"
#include "chara3d/ziki_pty.h"
#include "core/globals.h"
#include "core/random_source.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "support/event_main_fixture.h"
#include "world3d/dungeon_generator.h"
#include "world3d/map_simple_pty.h"

namespace {

class BattleMapTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The map models are not in the test's game folder: their message box says so.
    sys::SetMessageBoxHook([](const sys::MessageBoxRequest&) { return 0; });
    battle = std::make_unique<C_SceneGame_Dummy>();
    battle->engine = engine.get();
    grid = new C_MapSimplePty();
    battle->map = grid;
    battle->CreatePools();
    battle->CreateGenerators();
  }
  void TearDown() override {
    battle.reset();
    sys::SetMessageBoxHook(nullptr);
    g_DebugText.clear();
    EngineTest::TearDown();
  }
  // A grid of w x h cells, all walls when walled.
  void Grid(int32_t w, int32_t h, bool walled) {
    MapTextData d;
    d.width = w;
    d.height = h;
    d.hasWalls = true;
    d.walls.assign(size_t(w) * h, walled ? 1 : 0);
    grid->ApplyMapText(d);
  }
  std::string Global(const char* name) {
    lua_getglobal(L, name);
    const std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return v;
  }
  static std::string Cp932(const char* utf8) { return sys::Utf8ToCp932(utf8).value_or(""); }

  std::unique_ptr<C_SceneGame_Dummy> battle;
  C_MapSimplePty* grid = nullptr;  // owned by the scene
};

const char* const kNames =
    "mapModelFileName = 'm.x' mapAtariModelFileName = 'a.x' mapAtbFilename = 'd.lua' mapProgFilename = 'prog.lua'\n";

TEST_F(BattleMapTest, AMapSetWithoutItsNamesLeavesAnEmptyMapWithoutAProgram) {
  Grid(20, 20, false);
  std::snprintf(battle->mapProgramName, sizeof battle->mapProgramName, "old.lua");
  battle->defeatedCount = battle->spawnedCount = battle->timeLimit = battle->battleTime = 9;
  battle->enemyQuota = 30;
  Write("set.lua", "mapModelFileName = 'm.x' mapAtariModelFileName = 'a.x' mapAtbFilename = 'd.lua'\n");
  battle->LoadBattleMap("set.lua");
  EXPECT_NE(debug.find("mapProgFilename"), std::string::npos) << debug;
  EXPECT_STREQ(battle->mapSettingName, "set.lua");
  EXPECT_STREQ(battle->mapProgramName, "");
  EXPECT_EQ(grid->GetGridWidth(), 0);
  EXPECT_EQ(grid->GetGridHeight(), 0);
  EXPECT_EQ(battle->defeatedCount + battle->spawnedCount + battle->timeLimit + battle->battleTime, 0);
  EXPECT_EQ(battle->enemyQuota, -1);
  int32_t c = 0, r = 0;
  EXPECT_FALSE(battle->FindFreeCell(&c, &r)) << "an empty map has no free cell";
}

// The random map set: the side is drawn before the kind, the caption and floor go to the
// debug text, and the map program's Init (which replaces the battle program's) runs.
TEST_F(BattleMapTest, TheRandomMapSetMakesAFloorAndRunsTheMapProgram) {
  Write("map_Random_set.lua", kNames);
  Write("3dVovoder.lua", "function Init() g_who = 'battle program' end\n");
  Write("prog.lua", "function Init() g_who = 'map program' end\n");
  engine->SetFlagNum("T_BattleRandomFloor", 12.7);
  SeedRandom(4321);
  const int32_t side = 2 * (10 + RandInt(5));
  const int32_t kind = RandInt(kDungeonKindCount);
  SeedRandom(4321);
  battle->LoadBattleMap("map_Random_set.lua");
  EXPECT_EQ(grid->GetGridWidth(), side);
  EXPECT_EQ(grid->GetGridHeight(), side);
  EXPECT_EQ(g_DebugText, std::string(DungeonCaption(kind)) + Cp932("階数：") + "12");
  EXPECT_STREQ(battle->mapProgramName, "prog.lua");
  EXPECT_EQ(Global("g_who"), "map program");
  EXPECT_EQ(engine->GetFlagStr("T_3DEVTBeforeMes"), "");
}

TEST_F(BattleMapTest, ThePartysFeelSetsTheActionPeriodAndSlotOneGetsItsOneEntry) {
  Write("set.lua", kNames);
  struct Member {
    int32_t slot, kind;
    uint8_t inUse, inBattle;
    int32_t feel;
  } members[] = {
      {0, -1, 1, 1, 90},  // the anchor is no member
      {1, 1, 1, 1, 37},
      {2, 2, 1, 1, 38},
      {3, 3, 1, 0, 100},  // not in this battle
  };
  for (const Member& m : members) {
    C_ZikiPty& u = battle->partyPool[m.slot];
    u.kind = m.kind;
    u.inUse = m.inUse;
    u.status.inBattle = m.inBattle;
    u.status.feel = m.feel;
  }
  battle->partyPool[1].specialSkills.assign(2, AllySkillEntry{183, 12, 1});
  battle->LoadBattleMap("set.lua");
  EXPECT_EQ(battle->partyFeel, 37);  // (37 + 38) / 2
  EXPECT_EQ(battle->actionPeriod, 1630);
  const auto& extra = battle->partyPool[1].specialSkills;
  ASSERT_EQ(extra.size(), 1u);
  EXPECT_EQ(extra[0].skill, 0);
  EXPECT_EQ(extra[0].requiredLevel, 0);
  EXPECT_EQ(extra[0].learned, 1);
  for (C_ZikiPty* u = battle->partyPool; u != battle->partyPool + kPartyReachable; ++u) u->inUse = 0;
  battle->LoadBattleMap("set.lua");
  EXPECT_EQ(battle->partyFeel, 0);
  EXPECT_EQ(battle->actionPeriod, 2000);
}

// Each group's spawner stands on a free cell of its sector; a grid of walls gets none,
// though the target and the variables are still set.
TEST_F(BattleMapTest, ARandomFloorsSpawnersStandOnFreeCellsOnly) {
  struct Case {
    const char* what;
    bool walled;
    size_t spawners;
  } cases[] = {{"open floor", false, 4}, {"all walls", true, 0}};
  for (const Case& c : cases) {
    Grid(21, 21, c.walled);
    battle->CreateGenerators();  // a fresh scene's
    engine->SetFlagNum("T_BattleRandomFloor", 30);
    SeedRandom(99);
    battle->InitRandomFloor();
    EXPECT_EQ(battle->enemyQuota, 50) << c.what;
    EXPECT_EQ(engine->GetFlagNum("T_GetMapExp"), 155) << c.what;
    EXPECT_EQ(engine->GetFlagStr("T_StartText"), Cp932("出現する敵を全て倒せ！！")) << c.what;
    size_t spawners = 0;
    int32_t total = 0;
    for (const C_GenerateChara* g : battle->generators) {
      if (g->type != kGeneratorSpawner) continue;
      ++spawners;
      EXPECT_EQ(g->shape, kGeneratorSphere) << c.what;
      EXPECT_EQ(grid->GetCellWall(grid->WorldXToColumn(g->centre.x), grid->WorldZToRow(g->centre.z)), 0)
          << c.what << " generator " << g->number;
      EXPECT_GE(g->interval, 3000) << c.what;
      EXPECT_LE(g->interval, 4900) << c.what;
      EXPECT_EQ(g->timer, g->interval) << c.what;
      EXPECT_EQ(g->kinds.size(), 12u) << c.what;  // 3 x (30 / 10 + 1)
      EXPECT_EQ(g->levelLow, 15) << c.what;
      total += g->remaining;
    }
    EXPECT_EQ(spawners, c.spawners) << c.what;
    if (c.spawners) EXPECT_EQ(total, 50) << c.what;
  }
}

TEST_F(BattleMapTest, TheFloorEndsWhenTheTargetIsReached) {
  WriteLines("3dEvTest.evt", {"*lbl_Start", "@[Wait]", "*lbl_MapClear", "@[Wait]", "*lbl_MapLose", "@[Wait]"});
  struct Case {
    int32_t quota, defeated;
    bool jumps;
  } cases[] = {{3, 3, true}, {3, 2, false}, {0, 0, false}, {-1, 5, false}};
  // A member still standing: an empty party counts as all down, which ends the floor too.
  C_BaseChara standing;
  standing.life = 1;
  battle->partyMembers = {&standing};
  engine->StartEvent("3dEvTest.evt", "*lbl_MapClear", battle.get());
  const int clearLine = engine->currentLine;
  for (const Case& c : cases) {
    engine->StartEvent("3dEvTest.evt", "*lbl_Start", battle.get());
    ASSERT_NE(engine->currentLine, clearLine);
    battle->enemyQuota = c.quota;
    battle->defeatedCount = c.defeated;
    battle->CheckRandomFloorEnd();
    EXPECT_EQ(engine->currentLine == clearLine, c.jumps) << c.quota << " " << c.defeated;
  }
  battle->partyMembers.clear();
}

// A jump by number takes its names from the map table; party slot 0 stands at the point
// given (or the map's start) facing back. A number the table cannot give leaves the
// battle on its map.
TEST_F(BattleMapTest, AJumpByNumberPlacesTheAnchorOrLeavesTheMapAlone) {
  Write("mapEventTable.lua",
        "function GetMapSceneConf(n)\n"
        "  if n == 3 then return 'm2.x', 'a2.x', 'd2.txt', 2, 1, 1, 1, 0, 0, 0, 0, -1, 0, 100,"
        " 10, 20, 30, 1, 9, 40, 50, 60 end\n"
        "  return nil\n"
        "end\n");
  Grid(5, 5, false);
  battle->map->position = {1, 2, 3};
  battle->JumpMap(nullptr, 7);
  EXPECT_EQ(battle->map->position.x, 1.0f) << "an unknown map is not jumped to";
  EXPECT_EQ(grid->GetGridWidth(), 5);
  const m3d::Vec3 point{4, 0, -2};
  battle->JumpMap(&point, 2);
  EXPECT_STREQ(engine->mapFiles[0], "m2.x");
  EXPECT_EQ(battle->map->position.x, 0.0f);
  const C_ZikiPty& anchor = battle->partyPool[0];
  EXPECT_TRUE(anchor.inUse) << "the kind-0 unit is spawned into slot 0";
  EXPECT_EQ(anchor.position.x, 4.0f) << "and stands at the jump's point";
  EXPECT_EQ(anchor.position.z, -2.0f);
  battle->JumpMap(nullptr, 2);
  EXPECT_EQ(anchor.position.y, 5.0f) << "no point: the map's start";
}

}  // namespace
