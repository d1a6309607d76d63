// The scripts' orders to single units: life, goals, targets, action patterns, radar icons
// and the AI's automatic-skill settings. Each takes the unit's handle first; a handle
// that names no unit (or a unit of an earlier use of its pool slot) changes nothing.
#include <lua.hpp>

#include <cmath>
#include <cstdint>

#include "battle/battle_script_common.h"
#include "battle/battle_script_functions.h"
#include "chara3d/anime_chara.h"
#include "chara3d/base_chara.h"
#include "scene/base_scene.h"
#include "script/event_main.h"

using battlescript::PushZero;

namespace battlescript {

// A scene that is not a C_BaseScene gives null just as a missing event does, so callers need one
// test for both.
C_BaseScene* EventScene() {
  if (!g_EventMain) return nullptr;
  return dynamic_cast<C_BaseScene*>(g_EventMain->Scene());
}

// Asks the same scene for its battle side. A scene without one gives null, which CheckUnit then
// answers with no unit.
BattleServices* EventBattle() {
  if (!g_EventMain) return nullptr;
  return dynamic_cast<BattleServices*>(g_EventMain->Scene());
}

// The argument is checked before the scene is looked at, so a wrong one raises a Lua error whether
// or not a battle runs. The range test must come before the cast: 4294967297 would be cut to 1 and
// could name another unit.
C_BaseChara* CheckUnit(lua_State* L, int index) {
  const lua_Integer handle = luaL_checkinteger(L, index);
  BattleServices* battle = EventBattle();
  if (!battle || handle < INT32_MIN || handle > INT32_MAX) return nullptr;
  return battle->GetCharaByHandle(static_cast<int32_t>(handle));
}

C_AnimeChara* CheckAnimeUnit(lua_State* L, int index) { return dynamic_cast<C_AnimeChara*>(CheckUnit(L, index)); }

// Scales the weights so that they add up to 1: 1, 1, 2, 0 become 0.25, 0.25, 0.5, 0. A sum that is
// zero, negative, infinite or not a number gives four zeros, which avoids dividing by it.
void ShareOutWeights(const float w[4], float out[4]) {
  const float sum = w[0] + w[1] + w[2] + w[3];
  const bool share = std::isfinite(sum) && sum > 0.0f;
  for (int i = 0; i < 4; ++i) out[i] = share ? w[i] / sum : 0.0f;
}

}  // namespace battlescript

namespace {

using battlescript::CheckAnimeUnit;
using battlescript::CheckUnit;

int ScRecoverLife(lua_State* L) {
  C_BaseChara* unit = CheckUnit(L, 1);
  const float rate = static_cast<float>(luaL_checknumber(L, 2));
  // A unit with no life left is passed over, so this cannot revive one.
  if (unit && unit->life > 0) {
    // A negative rate lowers life by the same rule; only the top is capped.
    const float add = std::trunc(static_cast<float>(unit->maxLife) * rate);
    // The sum is made in double and compared with both ends before the cast, so it cannot
    // overflow. With 80 of 100 life, a rate of 0.5 gives 130 and stores 100; a rate of -0.5 stores
    // 30.
    const double life = static_cast<double>(unit->life) + add;
    unit->life = life >= unit->maxLife ? unit->maxLife : life <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(life);
  }
  return PushZero(L);
}

// Empties the waiting goals alone; pointGoal and the target keep their values.
int ScResetCharaTargetPos(lua_State* L) {
  if (C_BaseChara* unit = CheckUnit(L, 1)) unit->pendingGoals.clear();
  return PushZero(L);
}

int ScInitCharaTargetPos(lua_State* L) {
  if (C_BaseChara* unit = CheckUnit(L, 1)) {
    // Both fields are set before the route is requested, so that the request finds the new goal
    // and no old target.
    unit->pointGoal = 1;
    unit->target = nullptr;
    unit->RequestRoute();
  }
  return PushZero(L);
}

// A second handle that names no unit leaves the present target in place rather than clearing it.
int ScSetTargetChara(lua_State* L) {
  C_BaseChara* unit = CheckUnit(L, 1);
  C_BaseChara* target = CheckUnit(L, 2);
  if (unit && target) unit->SetTarget(target);
  return PushZero(L);
}

int ScSetActionPattarn(lua_State* L) {
  C_AnimeChara* unit = CheckAnimeUnit(L, 1);
  const lua_Integer pattern = luaL_checkinteger(L, 2);
  if (unit) unit->SetActionPattern(static_cast<int32_t>(pattern));
  return PushZero(L);
}

int ScSetSubActionPattarn(lua_State* L) {
  C_AnimeChara* unit = CheckAnimeUnit(L, 1);
  const lua_Integer pattern = luaL_checkinteger(L, 2);
  if (unit) unit->subPattern = static_cast<int32_t>(pattern);
  return PushZero(L);
}

int ScSetMapTarget(lua_State* L) {
  if (C_AnimeChara* unit = CheckAnimeUnit(L, 1)) unit->ShowRadarIconB();
  return PushZero(L);
}

int ScSetMapBoss(lua_State* L) {
  if (C_AnimeChara* unit = CheckAnimeUnit(L, 1)) unit->ShowRadarIconA();
  return PushZero(L);
}

// The eight skill setters differ only in the entry of the unit's AI skill list.
template <int Index>
int ScSetAutoSkillNo(lua_State* L) {
  C_AnimeChara* unit = CheckAnimeUnit(L, 1);
  const lua_Integer skill = luaL_checkinteger(L, 2);
  // Keeps the low 16 bits as a signed number: 300 stays 300, while 65535 and -1 both store -1.
  if (unit) unit->aiSkills[Index] = static_cast<int16_t>(static_cast<uint16_t>(skill & 0xFFFF));
  return PushZero(L);
}

int ScSetAutoSkillHelpTargetChara(lua_State* L) {
  C_AnimeChara* unit = CheckAnimeUnit(L, 1);
  C_BaseChara* target = CheckUnit(L, 2);
  if (unit && target) unit->aiHelpTarget = target;
  return PushZero(L);
}

int ScSetAutoSkillUseFrequency(lua_State* L) {
  C_AnimeChara* unit = CheckAnimeUnit(L, 1);
  const lua_Integer frequency = luaL_checkinteger(L, 2);
  if (unit) {
    unit->aiSkillFrequency = static_cast<int32_t>(frequency);
    // Frequency 0 gives 3000 and 2 gives 10000; all other values, 1 among them, give 6000.
    unit->aiSkillMs = frequency == 0 ? 3000 : frequency == 2 ? 10000 : 6000;
  }
  return PushZero(L);
}

int ScSetAutoSkillUseRate(lua_State* L) {
  C_AnimeChara* unit = CheckAnimeUnit(L, 1);
  float w[4];
  // Arguments 2 to 5 are read before anything is stored, so a Lua error on one of them leaves the
  // unit's weights as they were.
  for (int i = 0; i < 4; ++i) w[i] = static_cast<float>(luaL_checknumber(L, 2 + i));
  if (unit) battlescript::ShareOutWeights(w, unit->aiSkillWeights);
  return PushZero(L);
}

}  // namespace

// The scripts call these names, so their spelling must stay. The template argument of
// ScSetAutoSkillNo is the aiSkills entry that is written; the null pair ends the list.
const luaL_Reg kBattleUnitFunctions[] = {
    {"ScRecoverLife", ScRecoverLife},
    {"ScResetCharaTargetPos", ScResetCharaTargetPos},
    {"ScInitCharaTargetPos", ScInitCharaTargetPos},
    {"ScSetTargetChara", ScSetTargetChara},
    {"ScSetActionPattarn", ScSetActionPattarn},
    {"ScSetSubActionPattarn", ScSetSubActionPattarn},
    {"ScSetMapTarget", ScSetMapTarget},
    {"ScSetMapBoss", ScSetMapBoss},
    {"ScSetAutoSkillAttackSkillNo", ScSetAutoSkillNo<0>},
    {"ScSetAutoSkillMultiAttackSkillNo", ScSetAutoSkillNo<1>},
    {"ScSetAutoSkillRecoverSkillNo", ScSetAutoSkillNo<2>},
    {"ScSetAutoSkillMultiRecoverSkillNo", ScSetAutoSkillNo<3>},
    {"ScSetAutoSkillRecStateSkillNo", ScSetAutoSkillNo<4>},
    {"ScSetAutoSkillMultiRecStateSkillNo", ScSetAutoSkillNo<5>},
    {"ScSetAutoSkillAssistSkillNo", ScSetAutoSkillNo<6>},
    {"ScSetAutoSkillOtherSkillNo", ScSetAutoSkillNo<7>},
    {"ScSetAutoSkillHelpTargetChara", ScSetAutoSkillHelpTargetChara},
    {"ScSetAutoSkillUseFrequency", ScSetAutoSkillUseFrequency},
    {"ScSetAutoSkillUseRate", ScSetAutoSkillUseRate},
    {nullptr, nullptr},
};
