// The scripts' hold on the battle's generators: their area, what they spawn or start,
// the settings and the AI record they hand to every enemy they spawn, the unit they
// follow and the units they watch, and the units of the generator that started the
// running event. A generator is named by its index 0..127; an index that names none, or
// no battle, changes nothing and gets the function's usual answer. Every argument is
// checked before anything changes.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "battle/battle_script_common.h"
#include "battle/battle_script_functions.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/base_chara.h"
#include "chara3d/generate_chara.h"
#include "core/debug_output.h"
#include "scene/base_scene.h"
#include "script/event_main.h"
#include "world3d/map_pty.h"

using battlescript::PushZero;

namespace {

C_SceneGame_Dummy* Battle() { return dynamic_cast<C_SceneGame_Dummy*>(battlescript::EventScene()); }

int32_t ToInt32(lua_Integer v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

int32_t CheckInt32(lua_State* L, int index) { return ToInt32(luaL_checkinteger(L, index)); }

// The generator the first argument names, in the battle; null without either.
C_GenerateChara* CheckGenerator(lua_State* L, int index, C_SceneGame_Dummy** battle = nullptr) {
  const int32_t gen = CheckInt32(L, index);
  C_SceneGame_Dummy* b = Battle();
  if (battle) *battle = b;
  return b ? b->Generator(gen) : nullptr;
}

int PushInt(lua_State* L, bool value) {
  lua_pushnumber(L, value ? 1 : 0);
  return 1;
}

// ---- the AI record

template <int Index>
int ScSetAutoSkillNoGen(lua_State* L) {
  C_GenerateChara* g = CheckGenerator(L, 1);
  const lua_Integer skill = luaL_checkinteger(L, 2);
  if (g) g->aiRecord.aiSkills[Index] = static_cast<int16_t>(static_cast<uint16_t>(skill & 0xFFFF));
  return PushZero(L);
}

int ScSetAutoSkillHelpTargetCharaGen(lua_State* L) {
  C_SceneGame_Dummy* b = nullptr;
  C_GenerateChara* g = CheckGenerator(L, 1, &b);
  const int32_t handle = CheckInt32(L, 2);
  if (g)
    if (C_BaseChara* unit = b->GetCharaByHandle(handle)) g->aiRecord.aiHelpTarget = unit;
  return PushZero(L);
}

int ScSetAutoSkillUseFrequencyGen(lua_State* L) {
  C_GenerateChara* g = CheckGenerator(L, 1);
  const int32_t frequency = CheckInt32(L, 2);
  if (g) {
    g->aiRecord.aiSkillFrequency = frequency;
    g->aiRecord.aiSkillMs = frequency == 0 ? 3000 : frequency == 2 ? 10000 : 6000;
  }
  return PushZero(L);
}

int ScSetAutoSkillUseRateGen(lua_State* L) {
  C_GenerateChara* g = CheckGenerator(L, 1);
  const float share = static_cast<float>(luaL_checknumber(L, 2));
  float w[4];
  for (int i = 0; i < 4; ++i) w[i] = static_cast<float>(luaL_checknumber(L, 3 + i));
  if (g) {
    const float sum = w[0] + w[1] + w[2] + w[3];
    // As for a single unit: weights that share nothing out (all 0, or a sum that is no
    // number) would divide by zero; they mean that the enemies use no skill.
    const bool shared = std::isfinite(sum) && sum > 0.0f;
    for (int i = 0; i < 4; ++i) g->aiRecord.aiSkillWeights[i] = shared ? w[i] / sum : 0.0f;
    g->aiShare = share;
  }
  return PushZero(L);
}

// ---- spawn settings

int ScSetGeneratorItemTargetChara(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1), handle = CheckInt32(L, 2);
  if (C_SceneGame_Dummy* b = Battle()) b->SetGeneratorItemTargetChara(gen, handle);
  return PushZero(L);
}

int ScSetGeneratorItemActionPattern(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1), pattern = CheckInt32(L, 2);
  if (C_SceneGame_Dummy* b = Battle()) b->SetGeneratorItemActionPattern(gen, pattern);
  return PushZero(L);
}

int ScSetGeneratorItemSubActionPattern(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1), pattern = CheckInt32(L, 2);
  if (C_SceneGame_Dummy* b = Battle()) b->SetGeneratorItemSubActionPattern(gen, pattern);
  return PushZero(L);
}

int ScSetGeneratorItemEnemyLevel(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1), low = CheckInt32(L, 2), high = CheckInt32(L, 3);
  if (C_SceneGame_Dummy* b = Battle()) b->SetGeneratorItemEnemyLevel(gen, low, high);
  return PushZero(L);
}

int ScSetGeneratorItemMaxLimit(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1), limit = CheckInt32(L, 2);
  if (C_SceneGame_Dummy* b = Battle()) b->SetGeneratorItemMaxLimit(gen, limit);
  return PushZero(L);
}

int ScBindGeneratorToChara(lua_State* L) {
  C_SceneGame_Dummy* b = nullptr;
  C_GenerateChara* g = CheckGenerator(L, 1, &b);
  const int32_t handle = CheckInt32(L, 2);
  if (g)
    if (C_BaseChara* unit = b->GetCharaByHandle(handle)) g->followed = unit;
  return PushZero(L);
}

// ---- what a generator is

// An event name the generator cannot hold whole is refused with a word in the debug
// output: cut short it would start another file or label than the script named.
void ReportLongEventText(int32_t gen) {
  DebugPrintf("generator %d: event file or label longer than %zu bytes; refused\n", gen,
              C_GenerateChara::kMaxEventText);
}

int ScSetGeneratorItem(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1);
  const int32_t kind = CheckInt32(L, 2);
  C_SceneGame_Dummy* b = Battle();
  C_GenerateChara* g = b ? b->Generator(gen) : nullptr;
  switch (kind) {
    case 0: {
      const int32_t interval = CheckInt32(L, 3);
      std::vector<int32_t> kinds;
      for (int i = 4, top = lua_gettop(L); i <= top; ++i) kinds.push_back(CheckInt32(L, i));
      if (g) g->SetSpawnKinds(interval, kinds);
      break;
    }
    case 1: {
      const char* file = luaL_checkstring(L, 3);
      const char* label = luaL_checkstring(L, 4);
      if (g && !g->SetAreaEvent(file, label)) ReportLongEventText(gen);
      break;
    }
    case 2: {
      const int32_t interval = CheckInt32(L, 3);
      const lua_Integer repeat = luaL_checkinteger(L, 4);
      const char* file = luaL_checkstring(L, 5);
      const char* label = luaL_checkstring(L, 6);
      if (g && !g->SetTimerEvent(file, interval, repeat != 0, label)) ReportLongEventText(gen);
      break;
    }
    default:
      break;
  }
  return PushZero(L);
}

int ScSetGenerator2D(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1);
  const lua_Integer cellMode = luaL_checkinteger(L, 2);
  const bool sphere = luaL_checkinteger(L, 3) != 0;
  C_SceneGame_Dummy* b = Battle();
  // In cell mode without a map there are no cells to read the numbers as: the points and
  // the radius are 0, and the numbers are left unread.
  const bool read = cellMode == 0 || (b && b->map);
  float v[4] = {};
  for (int i = 0; read && i < (sphere ? 3 : 4); ++i) v[i] = static_cast<float>(luaL_checknumber(L, 4 + i));
  if (!b) return PushZero(L);
  const float a = v[0], bb = v[1], c = v[2], d = v[3];
  if (sphere) {
    float at[2] = {a, bb}, radius = c;
    if (cellMode != 0) {
      at[0] = at[1] = radius = 0;
      if (b->map) {
        b->GetGroundPos2D(at, a, bb);
        float size[2] = {};
        b->map->GetCellSize(size);
        radius = c * size[0];
      }
    }
    b->SetGenerator2D(gen, at, radius);
  } else {
    float first[2] = {c, d}, second[2] = {a, bb};
    if (cellMode != 0) {
      first[0] = first[1] = second[0] = second[1] = 0;
      if (b->map) {
        b->GetGroundPos2D(first, c, bb);
        b->GetGroundPos2D(second, a, d);
      }
    }
    b->SetGeneratorRange2D(gen, first, second);
  }
  return PushZero(L);
}

int ScRemoveGenerator(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1);
  if (C_SceneGame_Dummy* b = Battle()) b->RemoveGenerator(gen);
  return PushZero(L);
}

// ---- watched units

int ScDeleteTriggerToGenerator(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1);
  C_SceneGame_Dummy* b = Battle();
  return PushInt(L, b && b->DeleteTriggerToGenerator(gen));
}

int ScAddTriggerEnemyToGenerator(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1);
  C_SceneGame_Dummy* b = Battle();
  return PushInt(L, b && b->AddTriggerEnemyToGenerator(gen));
}

int ScAddTriggerAllyToGenerator(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1);
  C_SceneGame_Dummy* b = Battle();
  return PushInt(L, b && b->AddTriggerAllyToGenerator(gen));
}

int ScAddTriggerCharaToGenerator(lua_State* L) {
  const int32_t gen = CheckInt32(L, 1), handle = CheckInt32(L, 2);
  C_SceneGame_Dummy* b = Battle();
  return PushInt(L, b && b->AddTriggerCharaToGenerator(gen, handle));
}

int ScGetCallCharaID(lua_State* L) {
  lua_newtable(L);
  C_SceneGame_Dummy* b = Battle();
  const C_GenerateChara* g = b && g_EventMain ? b->Generator(g_EventMain->mapEventGenerator) : nullptr;
  if (!g) return 1;
  // Each watched unit's handle stands twice, at 2k - 1 and 2k: the scripts written for
  // this table read it in pairs.
  int key = 1;
  for (const C_GenerateChara::TriggerEntry& e : g->watched) {
    const lua_Number handle = e.chara ? e.chara->handle : -1;
    for (int twice = 0; twice < 2; ++twice) {
      lua_pushnumber(L, handle);
      lua_rawseti(L, -2, key++);
    }
  }
  return 1;
}

int ScSetTargetGenerator(lua_State* L) {
  const int32_t handle = CheckInt32(L, 1), gen = CheckInt32(L, 2);
  C_SceneGame_Dummy* b = Battle();
  C_BaseChara* unit = b ? b->GetCharaByHandle(handle) : nullptr;
  float p[3];
  if (!unit || !b->GetGeneratorPos(gen, p)) return PushZero(L);
  unit->pendingGoals.clear();
  unit->AddGoalPoint({p[0], p[1], p[2]});
  unit->pointGoal = 1;
  unit->target = nullptr;
  if (unit->scene) {
    unit->scene->PrependPathRequest(unit);
    unit->routeState = kRouteWaiting;
  }
  return PushZero(L);
}

}  // namespace

const luaL_Reg kBattleGeneratorFunctions[] = {
    {"ScSetGenerator2D", ScSetGenerator2D},
    {"ScSetGeneratorItem", ScSetGeneratorItem},
    {"ScAddTriggerCharaToGenerator", ScAddTriggerCharaToGenerator},
    {"ScAddTriggerAllyToGenerator", ScAddTriggerAllyToGenerator},
    {"ScAddTriggerEnemyToGenerator", ScAddTriggerEnemyToGenerator},
    {"ScDeleteTriggerToGenerator", ScDeleteTriggerToGenerator},
    {"ScRemoveGenerator", ScRemoveGenerator},
    {"ScSetGeneratorItemMaxLimit", ScSetGeneratorItemMaxLimit},
    {"ScSetGeneratorItemEnemyLevel", ScSetGeneratorItemEnemyLevel},
    {"ScSetGeneratorItemActionPattern", ScSetGeneratorItemActionPattern},
    {"ScSetGeneratorItemSubActionPattern", ScSetGeneratorItemSubActionPattern},
    {"ScSetGeneratorItemTargetChara", ScSetGeneratorItemTargetChara},
    {"ScBindGeneratorToChara", ScBindGeneratorToChara},
    {"ScSetTargetGenerator", ScSetTargetGenerator},
    {"ScGetCallCharaID", ScGetCallCharaID},
    {"ScSetAutoSkillUseRateGen", ScSetAutoSkillUseRateGen},
    {"ScSetAutoSkillUseFrequencyGen", ScSetAutoSkillUseFrequencyGen},
    {"ScSetAutoSkillHelpTargetCharaGen", ScSetAutoSkillHelpTargetCharaGen},
    {"ScSetAutoSkillAttackSkillNoGen", ScSetAutoSkillNoGen<0>},
    {"ScSetAutoSkillMultiAttackSkillNoGen", ScSetAutoSkillNoGen<1>},
    {"ScSetAutoSkillRecoverSkillNoGen", ScSetAutoSkillNoGen<2>},
    {"ScSetAutoSkillMultiRecoverSkillNoGen", ScSetAutoSkillNoGen<3>},
    {"ScSetAutoSkillRecStateSkillNoGen", ScSetAutoSkillNoGen<4>},
    {"ScSetAutoSkillMultiRecStateSkillNoGen", ScSetAutoSkillNoGen<5>},
    {"ScSetAutoSkillAssistSkillNoGen", ScSetAutoSkillNoGen<6>},
    {"ScSetAutoSkillOtherSkillNoGen", ScSetAutoSkillNoGen<7>},
    {nullptr, nullptr},
};
