// The script functions that read and write script variables (ScGetFlagNum, ScSetFlag,
// ScCreateArrayFlag and their siblings), as native Lua functions.
#pragma once
#include <lua.hpp>

class ScriptFlags;

// The variables the functions act on: the engine object's own, once it sets them. Until
// then (and in tests) they act on a store kept here. Passing null restores that store.
void SetScriptFunctionFlags(ScriptFlags* flags);
ScriptFlags& ScriptFunctionFlags();

// name -> function, ending with {nullptr, nullptr}; the script-function table takes these.
extern const luaL_Reg kFlagScriptFunctions[];

// Registers every function of the list as a global of the state.
void RegisterFlagScriptFunctions(lua_State* L);
