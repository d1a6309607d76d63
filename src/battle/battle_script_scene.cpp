// The scripts' view of the battle as a whole: its clock and limits, the end conditions of
// a map, the party's levels, map changes and the camera, and the placing of units,
// objects and effects. Without a battle scene every function does nothing and answers
// what doing nothing answers (0, or -1 where a handle or slot is asked for).
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_script_common.h"
#include "battle/battle_script_functions.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/base_chara.h"
#include "chara3d/ziki_pty.h"
#include "save/ally_status.h"
#include "scene/base_scene.h"
#include "script/event_main.h"
#include "world3d/map_pty.h"

using battlescript::PushZero;

namespace {

C_SceneGame_Dummy* Battle() { return dynamic_cast<C_SceneGame_Dummy*>(battlescript::EventScene()); }

int32_t ToInt32(lua_Integer v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

int PushNumber(lua_State* L, lua_Number v) {
  lua_pushnumber(L, v);
  return 1;
}

int ScGetGameWorldTime(lua_State* L) {
  C_BaseScene* scene = battlescript::EventScene();
  return PushNumber(L, scene ? scene->worldTime : 0);
}

int ScSetMapTimeLimit(lua_State* L) {
  const lua_Integer ms = luaL_checkinteger(L, 1);
  if (C_SceneGame_Dummy* b = Battle()) b->timeLimit = ToInt32(ms);
  return PushZero(L);
}

int ScSetMapMaxEnemyCount(lua_State* L) {
  const lua_Integer n = luaL_checkinteger(L, 1);
  if (C_SceneGame_Dummy* b = Battle()) b->enemyQuota = ToInt32(n);
  return PushZero(L);
}

int ScCheckAllEnemyDestroy(lua_State* L) {
  // A quota below 1 sets no limit, so such a map is never won by defeating enemies.
  C_SceneGame_Dummy* b = Battle();
  return PushNumber(L, b && b->enemyQuota > 0 && b->defeatedCount >= b->enemyQuota ? 1 : 0);
}

int ScCheckAllAllyEnableCombat(lua_State* L) {
  C_SceneGame_Dummy* b = Battle();
  return PushNumber(L, b && b->IsAllAllyDown() ? 1 : 0);
}

int ScCheckBrokenObjCount(lua_State* L) {
  C_SceneGame_Dummy* b = Battle();
  return PushNumber(L, b ? b->CountBrokenObj() : 0);
}

int ScCheckIsDeadChara(lua_State* L) {
  const lua_Integer handle = luaL_checkinteger(L, 1);
  C_SceneGame_Dummy* b = Battle();
  const bool dead = b && handle >= INT32_MIN && handle <= INT32_MAX && b->IsDeadChara(static_cast<int32_t>(handle));
  return PushNumber(L, dead ? 1 : 0);
}

int ScGetPlayerLevel(lua_State* L) {
  C_SceneGame_Dummy* b = Battle();
  return PushNumber(L, b && b->allyStatus ? b->allyStatus[0].level : 0);
}

int ScGetAllyPartyLevel(lua_State* L) {
  C_SceneGame_Dummy* b = Battle();
  return PushNumber(L, b ? b->GetPartyAverageLevel() : 0);
}

int ScPlayBattleStartVoice(lua_State* L) {
  if (C_SceneGame_Dummy* b = Battle()) b->PlayBattleStartVoice();
  return PushZero(L);
}

int ScMapInitRandom(lua_State* L) {
  if (C_SceneGame_Dummy* b = Battle()) b->InitRandomFloor();
  return PushZero(L);
}

int ScMapExecuteRandom(lua_State* L) {
  if (C_SceneGame_Dummy* b = Battle()) b->CheckRandomFloorEnd();
  return PushZero(L);
}

// The random floor is freed with the map it replaced; nothing is left to destroy.
int ScMapDestroyRandom(lua_State* L) { return PushZero(L); }

int ScMapJump(lua_State* L) {
  C_SceneGame_Dummy* b = Battle();
  if (lua_isstring(L, 1)) {
    // A number names the map set by its decimal text.
    size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    if (b) {
      b->ClearMapObjects();
      b->LoadBattleMap(std::string(name, length).c_str());
    }
  } else {
    // The other form: the map number and the point are the last five values, the last
    // of them present but unused.
    const int top = lua_gettop(L);
    if (top < 5) luaL_argerror(L, top + 1, "number expected");
    const lua_Integer mapNumber = luaL_checkinteger(L, top - 4);
    const m3d::Vec3 point{static_cast<float>(luaL_checknumber(L, top - 3)),
                          static_cast<float>(luaL_checknumber(L, top - 2)),
                          static_cast<float>(luaL_checknumber(L, top - 1))};
    luaL_checknumber(L, top);
    if (b) {
      b->ClearMapObjects();
      b->JumpMap(&point, ToInt32(mapNumber));
    }
  }
  // The script waits a frame, so that it goes on in the new map.
  if (b && g_EventMain) g_EventMain->skipNextUpdate = 1;
  return PushZero(L);
}

int ScMoveCameraChara(lua_State* L) {
  const float column = static_cast<float>(luaL_checknumber(L, 1));
  const float row = static_cast<float>(luaL_checknumber(L, 2));
  C_SceneGame_Dummy* b = Battle();
  if (b && b->IsBattleScene()) b->MoveCameraPos(column, row);
  return PushZero(L);
}

// ---- placing

int ScSetAlly(lua_State* L) {
  int next = 0;
  const m3d::Vec3 at = battlescript::CheckPosition(L, luaL_checkinteger(L, 1), 2, &next);
  const float angle = static_cast<float>(luaL_checknumber(L, next));
  const lua_Integer kind = luaL_checkinteger(L, next + 1);
  C_SceneGame_Dummy* b = Battle();
  return PushNumber(L, b ? b->SetAlly(at, ToInt32(kind), angle) : -1);
}

int ScSetEnemy(lua_State* L) {
  int next = 0;
  const m3d::Vec3 at = battlescript::CheckPosition(L, luaL_checkinteger(L, 1), 2, &next);
  const float angle = static_cast<float>(luaL_checknumber(L, next));
  const lua_Integer kind = luaL_checkinteger(L, next + 1);
  const lua_Integer level = lua_gettop(L) > next + 1 ? luaL_checkinteger(L, next + 2) : 1;
  C_SceneGame_Dummy* b = Battle();
  return PushNumber(L, b ? b->SetEnemy(at, ToInt32(kind), angle, ToInt32(level)) : -1);
}

int ScSetEnemyInMemory(lua_State* L) {
  std::vector<int32_t> kinds;
  const int top = lua_gettop(L);
  for (int i = 1; i <= top; ++i) kinds.push_back(ToInt32(luaL_checkinteger(L, i)));
  if (C_SceneGame_Dummy* b = Battle()) b->SetEnemyInMemory(kinds);
  return PushZero(L);
}

int ScSetObject(lua_State* L) {
  int next = 0;
  const m3d::Vec3 at = battlescript::CheckPosition(L, luaL_checkinteger(L, 1), 2, &next);
  const float angle = static_cast<float>(luaL_checknumber(L, next));
  size_t length = 0;
  const char* data = luaL_checklstring(L, next + 1, &length);
  const lua_Integer breakable = luaL_checkinteger(L, next + 2);
  C_SceneGame_Dummy* b = Battle();
  return PushNumber(L, b ? b->SetObject(std::string(data, length).c_str(), breakable != 0, at, angle) : -1);
}

int ScSetEffectObject(lua_State* L) {
  int next = 0;
  const m3d::Vec3 at = battlescript::CheckPosition(L, luaL_checkinteger(L, 1), 2, &next);
  const float angle = static_cast<float>(luaL_checknumber(L, next));
  size_t length = 0;
  const char* file = luaL_checklstring(L, next + 1, &length);
  C_SceneGame_Dummy* b = Battle();
  return PushNumber(L, b ? b->SetEffectObject(std::string(file, length).c_str(), at, angle, nullptr) : -1);
}

int ScDeleteEffectObject(lua_State* L) {
  const lua_Integer slot = luaL_checkinteger(L, 1);
  if (C_SceneGame_Dummy* b = Battle()) b->DeleteEffectObject(ToInt32(slot));
  return PushZero(L);
}

int ScAddCharaTargetPos(lua_State* L) {
  const lua_Integer mode = luaL_checkinteger(L, 1);
  C_BaseChara* unit = battlescript::CheckUnit(L, 2);
  int next = 0;
  const m3d::Vec3 at = battlescript::CheckPosition(L, mode, 3, &next);
  if (unit) unit->AddGoalPoint(at);
  return PushZero(L);
}

}  // namespace

namespace battlescript {

m3d::Vec3 CheckPosition(lua_State* L, lua_Integer mode, int index, int* next) {
  if (mode == 0) {
    *next = index + 3;
    return {static_cast<float>(luaL_checknumber(L, index)), static_cast<float>(luaL_checknumber(L, index + 1)),
            static_cast<float>(luaL_checknumber(L, index + 2))};
  }
  // The column and row are always checked and always take their two places, so the
  // arguments after them are where the script put them whether or not a map is loaded.
  const float column = static_cast<float>(luaL_checknumber(L, index));
  const float row = static_cast<float>(luaL_checknumber(L, index + 1));
  *next = index + 2;
  m3d::Vec3 centre{};
  auto* battle = dynamic_cast<C_SceneGame_Dummy*>(g_CurrentScene);
  if (battle && battle->map) battle->map->GetCellCentre(&centre, column, row);
  return centre;
}

}  // namespace battlescript

void C_SceneGame_Dummy::MoveCameraPos(float column, float row) {
  // Only the camera anchor (a party slot 0 with no character) walks for the camera; a
  // battle whose slot 0 is a member keeps its camera on the member.
  C_ZikiPty* anchor = partyPool ? &partyPool[0] : nullptr;
  if (!anchor || anchor->kind != -1 || !map) return;
  m3d::Vec3 target{};
  map->GetCellCentre(&target, column, row);
  target.y = anchor->position.y;
  anchor->StartMoveToPoint(target);
}

const luaL_Reg kBattleSceneFunctions[] = {
    {"ScGetGameWorldTime", ScGetGameWorldTime},
    {"ScSetMapTimeLimit", ScSetMapTimeLimit},
    {"ScSetMapMaxEnemyCount", ScSetMapMaxEnemyCount},
    {"ScCheckAllEnemyDestroy", ScCheckAllEnemyDestroy},
    {"ScCheckAllAllyEnableCombat", ScCheckAllAllyEnableCombat},
    {"ScCheckBrokenObjCount", ScCheckBrokenObjCount},
    {"ScCheckIsDeadChara", ScCheckIsDeadChara},
    {"ScGetPlayerLevel", ScGetPlayerLevel},
    {"ScGetAllyPartyLevel", ScGetAllyPartyLevel},
    {"ScPlayBattleStartVoice", ScPlayBattleStartVoice},
    {"ScMapInitRandom", ScMapInitRandom},
    {"ScMapExecuteRandom", ScMapExecuteRandom},
    {"ScMapDestroyRandom", ScMapDestroyRandom},
    {"ScMapJump", ScMapJump},
    {"ScMoveCameraChara", ScMoveCameraChara},
    {"ScSetAlly", ScSetAlly},
    {"ScSetEnemy", ScSetEnemy},
    {"ScSetEnemyInMemory", ScSetEnemyInMemory},
    {"ScSetObject", ScSetObject},
    {"ScSetEffectObject", ScSetEffectObject},
    {"ScDeleteEffectObject", ScDeleteEffectObject},
    {"ScAddCharaTargetPos", ScAddCharaTargetPos},
    {nullptr, nullptr},
};
