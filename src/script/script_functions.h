// The registration of the script functions into the script state, and the functions of
// the engine's flow: loops, compare jumps, jumps, calls and returns.
#pragma once
#include <lua.hpp>

#include <vector>

// ScLoop (count), ScEndLoop (), ScCompJump (left, operator, right, label if true, label
// if false), ScEventJump (file, label), ScEventCall (file, label), ScReturn (). They act
// on g_EventMain; without an engine they raise a script error.
extern const luaL_Reg kFlowScriptFunctions[];

// ScSetTextWindow (type, page, text): the text, cut to 1999 bytes, handed to the engine's
// scene (EventSceneHooks::SetTextWindow); 0. ScSetWindow (type, page, picture, width,
// height, x, y, draggable, clickable): the window registry's set-up; 0.
extern const luaL_Reg kTextWindowFunctions[];

// ScSendMessage (text) -> text: appended to the message queue of the engine's scene.
// ScJumpURL (address) -> address: an http or https address opened in the browser, a
// full-screen game made a window first. ScSetNextScene (name): "SCENE_NONE", "SCENE_SANDBOX",
// "SCENE_TITLE" or "SCENE_GAME" requests -1, 0, 1 or 2; any other name -1. Without a scene
// they do nothing else.
extern const luaL_Reg kSceneScriptFunctions[];

// ScOpenHistory (), ScCloseHistory (): the engine's history view opened or closed; 0.
extern const luaL_Reg kHistoryScriptFunctions[];

// The script-function table is the script engine's, but not every function is: a floor
// above it (the battle, whose functions reach into its units) adds its own table at
// start-up, before the script state is filled. A table added twice counts once; the list
// ends with a {nullptr, nullptr} entry.
void AddScriptFunctionTable(const luaL_Reg* list);

// Registers every script function built so far as a global of the state: variables,
// waits, debug output, flow, scene messages and requests, the history view, the gallery,
// side quests, sound, the window text and the window set-up, then the added tables.
void RegisterScriptFunctions(lua_State* L);

// Every table RegisterScriptFunctions registers, the engine's own first, then the added
// ones in the order they came.
std::vector<const luaL_Reg*> ScriptFunctionTables();
