// The battle's script functions: those that reach into the battle scene's units, map and
// state. The battle adds them to the script engine's table at start-up.
#pragma once
#include <lua.hpp>

// The party's records and skills (need no battle).
extern const luaL_Reg kBattlePartyFunctions[];
// Orders and AI settings of single units, by handle.
extern const luaL_Reg kBattleUnitFunctions[];
// The battle's state, end conditions, maps, camera and placing.
extern const luaL_Reg kBattleSceneFunctions[];
// The generators: their areas, spawns, events, settings and watched units.
extern const luaL_Reg kBattleGeneratorFunctions[];

// Adds the battle's table to the script-function table (before the script state is
// filled).
void AddBattleScriptFunctions();
