/*
 * Turns side-quest Lua files into the sorted g_SubQuestList and zeroes the script variables they
 * name. Loading gathers names from the package and loose-file indexes, runs each file in a Lua
 * state, and copies its globals into a SubQuestDef before that state is closed. Conditions are
 * only split into name, operator and value here, not evaluated. A reset loads first and then
 * clears flags, so it also replaces the shared list, and references into the list do not survive
 * it.
 */
#include "script/sub_quest.h"

#include <algorithm>
#include <set>

#include "core/package_index.h"
#include "script/flag_functions.h"
#include "script/flag_store.h"
#include "core/lua_state.h"

std::vector<SubQuestDef> g_SubQuestList;

void ParseQuestCondition(const std::string& text, std::string& name, std::string& op, double& value) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t') s += c;
  // Two-character operators come first: with ">" ahead of ">=", "a>=2" would split into "a" and
  // "=2".
  static const char* const kOperators[] = {"==", "!=", ">=", "<=", ">", "<"};
  for (const char* o : kOperators) {
    size_t at = s.find(o);
    if (at == std::string::npos) continue;
    name = s.substr(0, at);
    op = o;
    // "E_Quest1 >= 2" has become "E_Quest1>=2": the operator is at 8, so the number text starts at
    // 10. With nothing after the operator, the text passed on is empty.
    value = FlagTextToNum(s.substr(at + std::char_traits<char>::length(o)));
    return;
  }
  name = s;
  op.clear();
  value = 0;
}

namespace {

// Leaves out untouched when the global is not a number, so the caller's default stands. Lua also
// counts a numeric string as a number here.
bool GetInt(lua_State* L, const char* global, int& out) {
  lua_getglobal(L, global);
  bool ok = lua_isnumber(L, -1) != 0;
  if (ok) out = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return ok;
}

void GetText(lua_State* L, const char* global, std::string& out) {
  lua_getglobal(L, global);
  if (lua_isstring(L, -1)) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    // Copied before the pop, since Lua may free the string once it is off the stack.
    out.assign(s, n);
  }
  lua_pop(L, 1);
}

// The text values of a global table, in table order.
std::vector<std::string> GetTexts(lua_State* L, const char* global) {
  std::vector<std::string> out;
  lua_getglobal(L, global);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      // Tests the exact type, so numbers in the table are skipped rather than turned into text.
      if (lua_type(L, -1) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        out.emplace_back(s, n);
      }
      // Drops the value but keeps the key, which lua_next needs to find the following entry.
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  return out;
}

// The text to remove must not be empty: it would be found at 0 forever and the loop would not end.
std::string WithoutAll(std::string s, const std::string& what) {
  for (size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
  return s;
}

}  // namespace

bool ReadSubQuestDef(lua_State* L, const std::string& fileName, const std::function<bool(const char*)>& fileExists,
                     SubQuestDef& def) {
  // Checked before def is touched, so a false return leaves it as it was. An empty fileExists
  // counts each named file as missing.
  for (const char* list : {"g_EVENTSCRIPT", "g_MAPDATA", "g_ENEMYDATA"})
    for (const std::string& needed : GetTexts(L, list))
      if (!fileExists || !fileExists(needed.c_str())) return false;

  def = SubQuestDef{};
  GetInt(L, "g_UniqueID", def.uniqueId);
  GetInt(L, "g_Type", def.type);
  GetInt(L, "g_STARTDAY", def.startDay);
  GetInt(L, "g_PERIOD", def.period);
  int endDay = 0;
  // An end day overrides g_PERIOD and needs the start day already read: start 10 and end 15 give a
  // period of 5.
  if (GetInt(L, "g_ENDDAY", endDay)) def.period = endDay - def.startDay;
  GetText(L, "g_NAME", def.name);
  GetText(L, "g_SETUMEI", def.description);
  GetText(L, "g_STARTFILE", def.startFile);
  GetText(L, "g_STARTLABEL", def.startLabel);
  GetText(L, "g_ENDFILE", def.endFile);
  GetText(L, "g_ENDLABEL", def.endLabel);
  def.newMarkFlag = "E_ChkNew_Sub_" + WithoutAll(fileName, ".sqinit.lua");
  for (const std::string& c : GetTexts(L, "g_APPEARFLAG")) {
    std::string name, op;
    double value = 0;
    ParseQuestCondition(c, name, op, value);
    // The three lists grow together, even for a condition without an operator, so one index
    // addresses one condition.
    def.appearNames.push_back(name);
    def.appearOps.push_back(op);
    def.appearValues.push_back(value);
  }
  for (const std::string& c : GetTexts(L, "g_ABLEFLAG")) {
    std::string name, op;
    double value = 0;
    ParseQuestCondition(c, name, op, value);
    def.ableNames.push_back(name);
    def.ableOps.push_back(op);
    def.ableValues.push_back(value);
  }
  def.clearFlags = GetTexts(L, "g_CLEARFLAG");
  def.eraseFlags = GetTexts(L, "g_ERASEFLAG");
  return true;
}

void LoadSubQuestDefinitions() { LoadSubQuestDefinitions(RunLuaFile); }

void LoadSubQuestDefinitions(const LuaFileRunner& run) {
  g_SubQuestList.clear();
  std::vector<std::string> files;
  // A definition both packaged and lying loose (a patch beside the archive) is one side
  // quest: read once, it is listed once. Reading goes to the packaged copy first anyway.
  std::set<std::string> seen;
  auto collect = [&](const std::string& name) {
    if (!name.empty() && name[0] != '_' && name.find(".sqinit") != std::string::npos && seen.insert(name).second)
      files.push_back(name);
  };
  for (const auto& entry : g_PackageIndex) collect(entry.first);
  for (const auto& entry : g_LooseFileIndex) collect(entry.first);
  for (const std::string& file : files) {
    // With a shared state, globals left by one quest would pass for values the next file does not
    // set.
    lua_State* L = NewDataLuaState();
    if (!L) continue;
    // A file that fails to run leaves its globals unset: the defaults stand (reported).
    if (run) run(L, file.c_str());
    SubQuestDef def;
    if (ReadSubQuestDef(L, file, FileExists, def)) g_SubQuestList.push_back(std::move(def));
    lua_close(L);
  }
  // Files without an id share 0, so stability keeps them in the order they were collected.
  std::stable_sort(g_SubQuestList.begin(), g_SubQuestList.end(),
                   [](const SubQuestDef& a, const SubQuestDef& b) { return a.uniqueId < b.uniqueId; });
}

void ResetSubquestFlags(ScriptFlags& flags) { ResetSubquestFlags(flags, RunLuaFile); }

void ResetSubquestFlags(ScriptFlags& flags, const LuaFileRunner& run) {
  LoadSubQuestDefinitions(run);
  // Only variables named by definitions just loaded are cleared; those of a quest left out for a
  // missing file keep their values.
  for (const SubQuestDef& def : g_SubQuestList) {
    for (const std::string& n : def.appearNames) flags.SetFlagNum(n, 0);
    for (const std::string& n : def.ableNames) flags.SetFlagNum(n, 0);
    for (const std::string& n : def.clearFlags) flags.SetFlagNum(n, 0);
    for (const std::string& n : def.eraseFlags) flags.SetFlagNum(n, 0);
    flags.SetFlagNum(def.newMarkFlag, 0);
  }
}

namespace {
int ScResetSubquestFlag(lua_State* L) {
  ResetSubquestFlags(ScriptFunctionFlags());
  lua_pushnumber(L, 0);
  return 1;
}
}  // namespace

const luaL_Reg kSubQuestScriptFunctions[] = {
    {"ScResetSubquestFlag", ScResetSubquestFlag},
    {nullptr, nullptr},
};

void RegisterSubQuestScriptFunctions(lua_State* L) {
  for (const luaL_Reg* r = kSubQuestScriptFunctions; r->name; ++r) lua_register(L, r->name, r->func);
}
