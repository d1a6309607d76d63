// The party's records and skills as the scripts read and change them. These work on the
// global tables and need no battle: the status screens call them as well.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "battle/battle_script_common.h"
#include "battle/battle_script_functions.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "scene/base_scene.h"

using battlescript::PushZero;

namespace {

// A skill record for a number taken from a member's list. The lists come from the member
// files, so a number there is checked against the table rather than trusted.
const SkillRecord* SkillOf(int64_t skill) {
  if (skill < 0 || static_cast<size_t>(skill) >= g_SkillTable.size()) return nullptr;
  return &g_SkillTable[static_cast<size_t>(skill)];
}

const std::vector<AllySkillEntry>* SkillList(int64_t ally) {
  if (ally < 0 || ally >= kAllyCount) return nullptr;
  return &g_AllySkills[ally];
}

// The entries before the first special: the walks below never look past them.
template <class Visit>
void WalkOrdinary(const std::vector<AllySkillEntry>& list, Visit visit) {
  for (const AllySkillEntry& e : list) {
    if (e.skill >= g_SkillCount) break;
    if (!visit(e)) break;
  }
}

int ScInitAllyStatus(lua_State* L) {
  InitAllyStatus();
  return PushZero(L);
}

int ScCompelAllyLevelUp(lua_State* L) {
  const lua_Integer ally = luaL_checkinteger(L, 1);
  const lua_Integer level = luaL_checkinteger(L, 2);
  C_BaseScene* scene = battlescript::EventScene();
  if (ally < 0 || ally >= kAllyCount || !scene || !g_AllyStatus) return PushZero(L);
  const lua_Integer current = g_AllyStatus[ally].level;
  if (current >= level) return PushZero(L);
  // The count is fixed before the first level-up: the steps that find the member at the
  // top level still add their stat gains.
  const lua_Integer steps = level - current;
  for (lua_Integer i = 0; i < steps; ++i) scene->LevelUp(static_cast<int>(ally));
  scene->LearnSkills(static_cast<int>(ally));
  scene->ExportAlly(static_cast<int>(ally), false);
  return PushZero(L);
}

int ScGetSkillName(lua_State* L) {
  const SkillRecord* s = SkillOf(luaL_checkinteger(L, 1));
  lua_pushstring(L, s ? s->name : "");
  return 1;
}

// Entry n of member 0's list, specials included; null when there is none or its skill is
// not in the table.
const SkillRecord* LeaderEntrySkill(lua_Integer n) {
  const std::vector<AllySkillEntry>& list = g_AllySkills[0];
  if (n < 0 || static_cast<size_t>(n) >= list.size()) return nullptr;
  return SkillOf(list[static_cast<size_t>(n)].skill);
}

int ScGetLearnSkillLearnCost(lua_State* L) {
  const SkillRecord* s = LeaderEntrySkill(luaL_checkinteger(L, 1));
  lua_pushnumber(L, s ? s->learnCost : 0);
  return 1;
}

int ScGetLearnSkillUseMP(lua_State* L) {
  const SkillRecord* s = LeaderEntrySkill(luaL_checkinteger(L, 1));
  lua_pushnumber(L, s ? s->mpCost : 0);
  return 1;
}

int ScGetSkillNameFromLearnedNo(lua_State* L) {
  const std::vector<AllySkillEntry>* list = SkillList(luaL_checkinteger(L, 1));
  const lua_Integer n = luaL_checkinteger(L, 2);
  const char* name = "";
  if (list && n >= 0 && static_cast<size_t>(n) < list->size()) {
    lua_Integer count = 0;
    WalkOrdinary(*list, [&](const AllySkillEntry& e) {
      if (e.learned == 0) return true;
      if (count++ != n) return true;
      if (const SkillRecord* s = SkillOf(e.skill)) name = s->name;
      return false;
    });
  }
  lua_pushstring(L, name);
  return 1;
}

int ScGetLearnedSkillCount(lua_State* L) {
  const std::vector<AllySkillEntry>* list = SkillList(luaL_checkinteger(L, 1));
  int count = 0;
  if (list) WalkOrdinary(*list, [&](const AllySkillEntry& e) {
      if (e.learned == 1) ++count;
      return true;
    });
  lua_pushnumber(L, count);
  return 1;
}

// The two operations the event commands call as well live with the party tables; they
// refuse a member number outside the eleven lists themselves.
int ScIsLearnedSkill(lua_State* L) {
  const lua_Integer ally = luaL_checkinteger(L, 1);
  const lua_Integer skill = luaL_checkinteger(L, 2);
  const bool learned = ally >= 0 && ally < kAllyCount && skill >= INT32_MIN && skill <= INT32_MAX &&
                       IsLearnedSkill(static_cast<int>(ally), static_cast<int>(skill));
  lua_pushnumber(L, learned ? 1 : 0);
  return 1;
}

int ScLearnSkill(lua_State* L) {
  const lua_Integer ally = luaL_checkinteger(L, 1);
  const lua_Integer skill = luaL_checkinteger(L, 2);
  if (ally >= 0 && ally < kAllyCount && skill >= INT32_MIN && skill <= INT32_MAX)
    SetSkillLearned(static_cast<int>(ally), static_cast<int>(skill));
  return PushZero(L);
}

}  // namespace

const luaL_Reg kBattlePartyFunctions[] = {
    {"ScInitAllyStatus", ScInitAllyStatus},
    {"ScResetAllyStatus", ScInitAllyStatus},
    {"ScCompelAllyLevelUp", ScCompelAllyLevelUp},
    {"ScGetSkillName", ScGetSkillName},
    {"ScGetLearnSkillLearnCost", ScGetLearnSkillLearnCost},
    {"ScGetLearnSkillUseMP", ScGetLearnSkillUseMP},
    {"ScGetSkillNameFromLearnedNo", ScGetSkillNameFromLearnedNo},
    {"ScGetLearnedSkillCount", ScGetLearnedSkillCount},
    {"ScIsLearnedSkill", ScIsLearnedSkill},
    {"ScLearnSkill", ScLearnSkill},
    {nullptr, nullptr},
};
