// The registration of the script functions into the script state, and the functions of
// the engine's flow: loops, compare jumps, jumps, calls and returns.
#pragma once
#include <lua.hpp>

// ScLoop (count), ScEndLoop (), ScCompJump (left, operator, right, label if true, label
// if false), ScEventJump (file, label), ScEventCall (file, label), ScReturn (). They act
// on g_EventMain; without an engine they raise a script error.
extern const luaL_Reg kFlowScriptFunctions[];

// ScSetTextWindow (type, page, text). Stand-in until the window script functions exist:
// hands the text to the engine's scene (EventSceneHooks::SetTextWindow); 0.
extern const luaL_Reg kTextWindowStandInFunctions[];

// Registers every script function built so far as a global of the state: variables,
// waits, debug output, flow, the gallery, side quests and the text stand-in.
void RegisterScriptFunctions(lua_State* L);
