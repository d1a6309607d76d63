/*
 * Registers the battle's four separately defined function tables with the script engine in one
 * call, party first.
 */
#include "battle/battle_script_functions.h"

#include "script/script_functions.h"

void AddBattleScriptFunctions() {
  AddScriptFunctionTable(kBattlePartyFunctions);
  AddScriptFunctionTable(kBattleUnitFunctions);
  AddScriptFunctionTable(kBattleSceneFunctions);
  AddScriptFunctionTable(kBattleGeneratorFunctions);
}
