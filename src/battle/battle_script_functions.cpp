#include "battle/battle_script_functions.h"

#include <lua.hpp>

#include "script/script_functions.h"

namespace {
// Stand-in until the battle scene exists: no battle function is registered yet.
const luaL_Reg kBattleScriptFunctions[] = {
    {nullptr, nullptr},
};
}  // namespace

void AddBattleScriptFunctions() { AddScriptFunctionTable(kBattleScriptFunctions); }
