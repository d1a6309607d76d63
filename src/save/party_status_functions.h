// The party screens' script functions that read and change the ally records: stepping to
// the next member and holding every member's values to their caps. They belong to the
// party's floor, so the party adds them to the script-function table at start-up.
#pragma once
#include <lua.hpp>

// ScGetNextStatusCharaNo (current, direction): the next member whose record says it is
// present (the current one without records). ScCheckStatusLimitAll (): every member's
// variables above their caps are brought down to them, in the record too; 0.
extern const luaL_Reg kPartyStatusScriptFunctions[];

// The caps on the members' variables (and records); values at or below are untouched.
void CheckStatusLimitAll();

// Adds the table (before the script state is filled).
void AddPartyStatusScriptFunctions();
