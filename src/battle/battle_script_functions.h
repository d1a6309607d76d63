// The battle's script functions: those that reach into the battle scene's units, map and
// state. The battle adds them to the script engine's table at start-up.
#pragma once

// Adds the battle's table to the script-function table (before the script state is
// filled). Until the battle scene provides them, each is a stand-in that says so in the
// debug output and returns 0.
void AddBattleScriptFunctions();
