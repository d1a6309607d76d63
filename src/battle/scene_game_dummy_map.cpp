// The battle scene's map: loading a map set (or a random floor in its place), jumping to
// a map by number, furnishing a random floor with the party and its spawners, the floor's
// end test, and the free-cell search the placements go through.
#include <cstdio>
#include <cstring>
#include <string>

#include "battle/map_setting.h"
#include "battle/random_floor.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/camera.h"
#include "chara3d/ziki_pty.h"
#include "core/debug_output.h"
#include "core/globals.h"
#include "core/lua_state.h"
#include "core/package_index.h"
#include "core/random_source.h"
#include "platform/text.h"
#include "save/ally_status.h"
#include "script/event_main.h"
#include "world3d/dungeon_generator.h"
#include "world3d/map_simple_pty.h"
#include "world3d/scene_conf.h"

namespace {

constexpr const char* kRandomMapSet = "map_Random_set.lua";
constexpr const char* kBattleProgram = "3dVovoder.lua";
constexpr const char* kFloorEvents = "3dEvTest.evt";

std::string Cp932(const char* utf8) { return sys::Utf8ToCp932(utf8).value_or(utf8); }

void CopyName(char* out, size_t size, const char* name) { std::snprintf(out, size, "%s", name ? name : ""); }

// Runs work on a coroutine of its own of the script state. The engine's own threads may
// be the one running now (a map jump from a script line or from the map program's
// Execute) or suspended in a wait; a fresh thread shares their globals without touching
// either's stack.
template <typename Work>
void OnFreshThread(C_EventMain& engine, Work work) {
  lua_State* host = engine.Threads().State();
  if (!host) return;
  lua_State* t = lua_newthread(host);
  const int ref = luaL_ref(host, LUA_REGISTRYINDEX);
  work(t);
  luaL_unref(host, LUA_REGISTRYINDEX, ref);
}

void ZeroPositions(C_BaseChara* o) { o->position = o->previousPosition = o->olderPosition = {}; }

// The main camera on the new map, behind party slot 0 at once.
void FollowParty(C_Camera* camera, C_MapPty* map, C_ZikiPty* party) {
  if (!camera) return;
  camera->map = map;
  camera->wallMap = map;
  camera->SetTarget(party ? &party[0] : nullptr);
  if (party) camera->SnapBehindTarget();
}

}  // namespace

void C_SceneGame_Dummy::LoadBattleMap(const char* mapSetName) {
  const char* name = mapSetName ? mapSetName : "";
  defeatedCount = spawnedCount = timeLimit = battleTime = 0;
  enemyQuota = -1;
  CopyName(mapSettingName, sizeof mapSettingName, name);
  randomFloor = {};
  if (!engine || !map) return;
  const MapSetting set = LoadMapSetting(*engine, name);
  if (set.HasNames()) {
    CopyName(mapProgramName, sizeof mapProgramName, set.names[3]);
    map->Create(0, set.names[0], set.names[1], set.names[2]);
    if (std::strstr(name, kRandomMapSet)) {
      const int32_t floor = RandomFloorNumber(engine->GetFlagNum("T_BattleRandomFloor"));
      // The side before the kind: a seed's floors depend on the order of the draws.
      const int32_t side = 2 * (10 + RandInt(5));
      const int32_t kind = RandInt(kDungeonKindCount);
      map->GenerateDungeon(side, side, 1.0f, kind, floor);
      randomFloor = {kind, side, floor};
      const char* caption = DungeonCaption(kind);
      g_DebugText = std::string(caption ? caption : "") + Cp932("階数：") + std::to_string(floor);
    } else {
      map->LoadLayoutLua();
    }
  } else {
    // Without its four names the map set names no map: the battle goes on on an empty map
    // (no models, no cells) and without a map program, rather than on the previous
    // map's files.
    mapProgramName[0] = 0;
    map->Reset();
    if (auto* grid = dynamic_cast<C_MapSimplePty*>(map)) {
      MapTextData none;
      none.width = 0;
      none.height = 0;
      none.hasPlacement = true;
      grid->ApplyMapText(none);
    }
  }
  ZeroPositions(map);
  if (camera) {
    camera->fogStart = g_SceneConf.fogStart;
    camera->fogEnd = g_SceneConf.fogEnd;
    camera->fogColour = g_SceneConf.fogColour;
  }
  if (focusCamera) {
    focusCamera->fogStart = 1.0f;
    focusCamera->fogEnd = g_SceneConf.fogEnd;
    focusCamera->fogColour = g_SceneConf.fogColour;
  }
  BuildPathGrid();
  pathQueue.clear();
  pathInFlight.clear();
  engine->SetFlagStr("T_3DEVTBeforeMes", "");
  engine->SetFlagStr("T_3DEVTAfterMes", "");
  RunMapScripts();
  FollowParty(camera, map, partyPool);
  if (partyPool) {
    // Party slot 1 is given a single entry, skill 0 and learned; every field of the entry
    // is set, so no unset level reaches the skill checks.
    std::vector<AllySkillEntry>& extra = partyPool[1].specialSkills;
    extra.clear();
    AllySkillEntry entry;
    entry.skill = 0;
    entry.requiredLevel = 0;
    entry.learned = 1;
    extra.push_back(entry);
  }
  partyFeel = AveragePartyFeel();
  actionPeriod = ActionPeriodFor(partyFeel);
}

void C_SceneGame_Dummy::RunMapScripts() {
  // The named call starts afresh: what the previous map's program left suspended goes.
  engine->Threads().Discard(ScriptThreads::kCall);
  OnFreshThread(*engine, [](lua_State* t) { RunLuaFile(t, kBattleProgram); });
  if (mapProgramName[0] == 0) return;
  // The map program defines "Init" and "Execute"; one of the same name in the battle's
  // own program is replaced (the threads share one set of globals).
  const std::string program = mapProgramName;
  OnFreshThread(*engine, [&](lua_State* t) { RunLuaFile(t, program.c_str()); });
  if (!engine->Threads().IsRunning(ScriptThreads::kCall)) {
    engine->CallLuaFunction("Init");
    return;
  }
  // A jump from the map program's own Execute: its call thread is under way and cannot
  // be resumed again, so Init runs on a thread of its own, to its end.
  OnFreshThread(*engine, [](lua_State* t) {
    lua_getglobal(t, "Init");
    if (!lua_isfunction(t, -1)) {
      lua_pop(t, 1);
      return;
    }
    ResetLuaBudget(t);
    if (const int status = lua_pcall(t, 0, 0, 0)) DebugPrintf("%s\n", LuaRunError(t, status).c_str());
    lua_settop(t, 0);
  });
}

int32_t C_SceneGame_Dummy::AveragePartyFeel() const {
  if (!partyPool) return 0;
  int64_t sum = 0;
  int32_t counted = 0;
  for (int32_t i = 0; i < kPartyReachable; ++i) {
    const C_ZikiPty& u = partyPool[i];
    if (!u.inUse || !u.status.inBattle || u.kind == 0 || u.kind == -1) continue;
    sum += u.status.feel;
    ++counted;
  }
  return counted ? static_cast<int32_t>(sum / counted) : 0;
}

void C_SceneGame_Dummy::JumpMap(const m3d::Vec3* point, int32_t mapNumber) {
  if (!engine || !map) return;
  MapSetting set;
  // A map the table cannot give is not jumped to: the battle stays on the map it has.
  if (!LoadMapSceneConf(*engine, mapNumber, &set)) return;
  map->Create(mapNumber, set.names[0], set.names[1], set.names[2]);
  map->BuildLayoutGrid(mapNumber);
  ZeroPositions(map);
  BuildPathGrid();
  pathQueue.clear();
  pathInFlight.clear();
  if (partyPool) {
    // The party's first unit stands at the point the jump names (the map's start without
    // one). The point used to go into slot 0 only for the spawn below to take that slot
    // and put the unit back at the start, so a jump's point was never reached.
    const m3d::Vec3 at = point ? *point : m3d::Vec3{0, 5.0f, 0};
    C_ZikiPty& anchor = partyPool[0];
    anchor.position = anchor.previousPosition = anchor.olderPosition = at;
    anchor.rotation.y = 3.1415927f;
    SetAlly(at, 0, 1.5707964f);
  }
  FollowParty(camera, map, partyPool);
}

bool C_SceneGame_Dummy::FindFreeCell(int32_t* column, int32_t* row) {
  if (!map || !column || !row) return false;
  return FindFreeCellOn(map->GetGridWidth(), map->GetGridHeight(),
                        [this](int32_t c, int32_t r) { return map->GetCellWall(c, r); }, column, row);
}

bool C_SceneGame_Dummy::FreeCellPoint(int32_t column, int32_t row, m3d::Vec3* point) {
  if (!FindFreeCell(&column, &row)) return false;
  map->GetCellCentre(point, float(column), float(row));
  return true;
}

void C_SceneGame_Dummy::InitRandomFloor() {
  if (!engine || !map) return;
  const RandomFloorPlan plan = PlanRandomFloor(RandomFloorNumber(engine->GetFlagNum("T_BattleRandomFloor")));
  engine->SetFlagStr("T_StartText", Cp932("出現する敵を全て倒せ！！"));
  engine->SetFlagNum("T_GetMapExp", plan.mapExp);
  enemyQuota = plan.defeatTarget;
  int32_t order[kSectorCount];
  DrawSectorOrder(order);
  const int32_t width = map->GetGridWidth(), height = map->GetGridHeight();
  // Nothing is placed on a grid without a free cell: a unit there would stand in a wall.
  int32_t leaderColumn = 0, leaderRow = 0;
  SectorCentreCell(width, height, order[0], &leaderColumn, &leaderRow);
  if (FindFreeCell(&leaderColumn, &leaderRow)) {
    m3d::Vec3 p;
    map->GetCellCentre(&p, float(leaderColumn), float(leaderRow));
    SetAlly(p, -1, 0.0f);
    const FormationPlace* formation = PartyFormation(order[0]);
    for (int32_t m = 0; m < 3; ++m) {
      const double value = engine->GetFlagNum("T_PartyChara_" + std::to_string(m));
      if (!(value >= 0 && value < 2147483648.0)) continue;
      if (FreeCellPoint(leaderColumn + formation[m].dc, leaderRow + formation[m].dr, &p))
        SetAlly(p, static_cast<int32_t>(value), formation[m].angle);
    }
  }
  randomFloorData.clear();
  for (int32_t g = 0; g < plan.groups; ++g) {
    int32_t c = 0, r = 0;
    SectorCentreCell(width, height, order[g + 1], &c, &r);
    const bool placed = FindFreeCell(&c, &r);
    m3d::Vec3 p;
    if (placed) map->GetCellCentre(&p, float(c), float(r));
    // One draw a group, placed or not, so the draws after it stay the seed's.
    const int32_t interval = DrawSpawnInterval();
    if (placed) PlaceFloorSpawner(g, p, plan, interval);
  }
}

void C_SceneGame_Dummy::PlaceFloorSpawner(int32_t group, const m3d::Vec3& point, const RandomFloorPlan& plan,
                                          int32_t interval) {
  // Stands for the spawner generator `group` (placed at the point and made a spawner of
  // the plan's kinds, levels, interval and count) until the generators land: the
  // settings are kept as a record of eight values, the last the first kind or -1.
  const int32_t x = static_cast<int32_t>(point.x * 1000.0f), z = static_cast<int32_t>(point.z * 1000.0f);
  const int32_t count = plan.groupCounts[group];
  const int32_t firstKind = plan.kinds.empty() ? -1 : plan.kinds.front();
  randomFloorData.insert(randomFloorData.end(),
                         {group, x, z, interval, count, plan.levelLow, plan.levelHigh, firstKind});
}

void C_SceneGame_Dummy::CheckRandomFloorEnd() {
  if (!engine) return;
  if (enemyQuota > 0 && defeatedCount >= enemyQuota) engine->JumpToLabel(kFloorEvents, "*lbl_MapClear");
  if (IsAllAllyDown()) engine->JumpToLabel(kFloorEvents, "*lbl_MapLose");
}
