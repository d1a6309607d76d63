// Side-quest definitions: one "*.sqinit.lua" file per side quest, a Lua chunk that sets
// globals (id, kind, days, name, start and end events, conditions, flags). The quest board
// lists them; ScResetSubquestFlag reads them again and clears their variables.
#pragma once
#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

class ScriptFlags;

struct SubQuestDef {
  int uniqueId = 0;      // g_UniqueID (0 when the file does not set it)
  int type = 1;          // g_Type; 0 main quest, otherwise side quest
  int startDay = 0;      // g_STARTDAY, a date number of the calendar
  int period = -1;       // g_PERIOD, or g_ENDDAY - start day; negative: no end
  std::string name;      // g_NAME
  std::string description;  // g_SETUMEI
  std::string startFile, startLabel;  // g_STARTFILE, g_STARTLABEL
  std::string endFile, endLabel;      // g_ENDFILE, g_ENDLABEL
  std::string newMarkFlag;            // "E_ChkNew_Sub_" + file name without ".sqinit.lua"
  std::vector<std::string> appearNames, appearOps;  // g_APPEARFLAG
  std::vector<double> appearValues;
  std::vector<std::string> ableNames, ableOps;      // g_ABLEFLAG
  std::vector<double> ableValues;
  std::vector<std::string> clearFlags;  // g_CLEARFLAG
  std::vector<std::string> eraseFlags;  // g_ERASEFLAG
};

extern std::vector<SubQuestDef> g_SubQuestList;

// Splits a condition such as "E_Quest1 >= 2" (spaces and tabs ignored) at the first of the
// operators "==", "!=", ">=", "<=", ">", "<" that occurs, tried in that order. A text with
// none of them keeps its whole text as the name and an empty operator, which no
// comparison accepts, so a broken condition never holds.
void ParseQuestCondition(const std::string& text, std::string& name, std::string& op, double& value);

// Fills a definition from the globals a definition file has set in L. False when one of
// the files it needs (g_EVENTSCRIPT, g_MAPDATA, g_ENEMYDATA) is missing; such a quest is
// left out.
bool ReadSubQuestDef(lua_State* L, const std::string& fileName, const std::function<bool(const char*)>& fileExists,
                     SubQuestDef& def);

// Rebuilds g_SubQuestList from every packaged, then every loose, file whose name holds
// ".sqinit" and does not begin with "_" (a name in both indexes read once), sorted by
// unique id (equal ids keep their order). The game reads them at start-up, once the
// indexes are built.
// Each file runs in a new data state through `run` (the game's Lua-file reader).
using LuaFileRunner = std::function<int(lua_State* L, const char* name)>;
void LoadSubQuestDefinitions(const LuaFileRunner& run);
void LoadSubQuestDefinitions();

// LoadSubQuestDefinitions, then every condition variable, clear flag, erase flag and
// new-mark variable of every definition set to 0.
void ResetSubquestFlags(ScriptFlags& flags, const LuaFileRunner& run);
void ResetSubquestFlags(ScriptFlags& flags);

// ScResetSubquestFlag (): ResetSubquestFlags on the script functions' variables; 0.
extern const luaL_Reg kSubQuestScriptFunctions[];
void RegisterSubQuestScriptFunctions(lua_State* L);
