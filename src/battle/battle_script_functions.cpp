#include "battle/battle_script_functions.h"

#include <lua.hpp>

#include <cstddef>
#include <utility>

#include "core/debug_output.h"
#include "script/script_functions.h"

namespace {

// Stand-ins for the functions of the spawners and area or timer triggers, until the
// generators are built: a script that calls one is told in the debug output and gets 0,
// so the scripts around it run on. The stand-in of a function that
// reads its arguments from the first still refuses a first argument no battle function
// takes (neither a number nor a text), as the function itself will.
enum StandInArgs { kFirst, kNone };

struct StandIn {
  const char* name;
  StandInArgs args;
};

constexpr StandIn kStandIns[] = {
    {"ScSetGenerator2D", kFirst},
    {"ScSetGeneratorItem", kFirst},
    {"ScAddTriggerCharaToGenerator", kFirst},
    {"ScAddTriggerAllyToGenerator", kFirst},
    {"ScAddTriggerEnemyToGenerator", kFirst},
    {"ScDeleteTriggerToGenerator", kFirst},
    {"ScRemoveGenerator", kFirst},
    {"ScSetGeneratorItemMaxLimit", kFirst},
    {"ScSetGeneratorItemEnemyLevel", kFirst},
    {"ScSetGeneratorItemActionPattern", kFirst},
    {"ScSetGeneratorItemSubActionPattern", kFirst},
    {"ScSetGeneratorItemTargetChara", kFirst},
    {"ScBindGeneratorToChara", kFirst},
    {"ScSetTargetGenerator", kFirst},
    {"ScGetCallCharaID", kNone},
    {"ScSetAutoSkillUseRateGen", kFirst},
    {"ScSetAutoSkillUseFrequencyGen", kFirst},
    {"ScSetAutoSkillHelpTargetCharaGen", kFirst},
    {"ScSetAutoSkillAttackSkillNoGen", kFirst},
    {"ScSetAutoSkillMultiAttackSkillNoGen", kFirst},
    {"ScSetAutoSkillRecoverSkillNoGen", kFirst},
    {"ScSetAutoSkillMultiRecoverSkillNoGen", kFirst},
    {"ScSetAutoSkillRecStateSkillNoGen", kFirst},
    {"ScSetAutoSkillMultiRecStateSkillNoGen", kFirst},
    {"ScSetAutoSkillAssistSkillNoGen", kFirst},
    {"ScSetAutoSkillOtherSkillNoGen", kFirst},
};
constexpr size_t kStandInCount = sizeof kStandIns / sizeof kStandIns[0];

template <size_t I>
int BattleStandIn(lua_State* L) {
  if (kStandIns[I].args == kFirst && lua_gettop(L) >= 1 && !lua_isstring(L, 1))
    luaL_typerror(L, 1, "number or string");
  DebugPrintf("%s: battle function not built yet\n", kStandIns[I].name);
  lua_pushnumber(L, 0);
  return 1;
}

template <size_t... I>
constexpr auto MakeTable(std::index_sequence<I...>) {
  struct Table {
    luaL_Reg rows[sizeof...(I) + 1];
  };
  return Table{{{kStandIns[I].name, &BattleStandIn<I>}..., {nullptr, nullptr}}};
}

const auto kBattleScriptFunctions = MakeTable(std::make_index_sequence<kStandInCount>());

}  // namespace

void AddBattleScriptFunctions() {
  AddScriptFunctionTable(kBattlePartyFunctions);
  AddScriptFunctionTable(kBattleUnitFunctions);
  AddScriptFunctionTable(kBattleSceneFunctions);
  AddScriptFunctionTable(kBattleScriptFunctions.rows);
}
