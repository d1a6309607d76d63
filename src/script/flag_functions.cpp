#include "script/flag_functions.h"

#include <string>

#include "script/flag_store.h"
#include "script/script_args.h"

namespace {

// The variables of a script state that runs without the engine (tools and tests); the
// engine hands over its own as it starts.
ScriptFlags g_fallbackFlags;
ScriptFlags* g_flags = &g_fallbackFlags;

std::string CheckText(lua_State* L, int index) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, index, &n);
  return std::string(s, n);
}

void PushText(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

int PushZero(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

// Readers: one parameter, the name.
template <double (ScriptFlags::*Get)(const std::string&) const>
int GetNum(lua_State* L) {
  std::string name = CheckText(L, ArgFromLast(L, 1, 0));
  lua_pushnumber(L, (ScriptFunctionFlags().*Get)(name));
  return 1;
}

template <std::string (ScriptFlags::*Get)(const std::string&) const>
int GetStr(lua_State* L) {
  std::string name = CheckText(L, ArgFromLast(L, 1, 0));
  PushText(L, (ScriptFunctionFlags().*Get)(name));
  return 1;
}

// ScSetFlag: by the name's family, with the "&" and "$" forms of a text value.
int ScSetFlag(lua_State* L) {
  int nameAt = ArgFromLast(L, 2, 0), valueAt = ArgFromLast(L, 2, 1);
  std::string name = CheckText(L, nameAt);
  // The value's own type decides: a numeric text is still a text.
  if (lua_type(L, valueAt) == LUA_TNUMBER)
    ScriptFunctionFlags().SetScriptFlag(name, lua_tonumber(L, valueAt));
  else if (lua_type(L, valueAt) == LUA_TSTRING)
    ScriptFunctionFlags().SetScriptFlag(name, CheckText(L, valueAt));
  return PushZero(L);
}

// The family setters and the "NotExist" setters: a number or a text, nothing for others.
template <int (ScriptFlags::*SetN)(const std::string&, double),
          int (ScriptFlags::*SetS)(const std::string&, const std::string&)>
int SetTyped(lua_State* L) {
  int nameAt = ArgFromLast(L, 2, 0), valueAt = ArgFromLast(L, 2, 1);
  std::string name = CheckText(L, nameAt);
  if (lua_type(L, valueAt) == LUA_TNUMBER)
    (ScriptFunctionFlags().*SetN)(name, lua_tonumber(L, valueAt));
  else if (lua_type(L, valueAt) == LUA_TSTRING)
    (ScriptFunctionFlags().*SetS)(name, CheckText(L, valueAt));
  return PushZero(L);
}

// ScCreateArrayFlag (name, count, value, mode): overwrites only for the mode "OverWrite".
int ScCreateArrayFlag(lua_State* L) {
  std::string name = CheckText(L, ArgFromLast(L, 4, 0));
  int count = static_cast<int>(luaL_checkinteger(L, ArgFromLast(L, 4, 1)));
  int valueAt = ArgFromLast(L, 4, 2);
  bool overwrite = CheckText(L, ArgFromLast(L, 4, 3)) == "OverWrite";
  if (lua_type(L, valueAt) == LUA_TNUMBER)
    ScriptFunctionFlags().CreateArrayFlagNum(name, count, overwrite, lua_tonumber(L, valueAt));
  else if (lua_type(L, valueAt) == LUA_TSTRING)
    ScriptFunctionFlags().CreateArrayFlagStr(name, count, overwrite, CheckText(L, valueAt));
  return PushZero(L);
}

}  // namespace

void SetScriptFunctionFlags(ScriptFlags* flags) { g_flags = flags ? flags : &g_fallbackFlags; }
ScriptFlags& ScriptFunctionFlags() { return *g_flags; }

const luaL_Reg kFlagScriptFunctions[] = {
    {"ScSetTempFlag", SetTyped<&ScriptFlags::SetTempFlagNum, &ScriptFlags::SetTempFlagStr>},
    {"ScGetTempFlagNum", GetNum<&ScriptFlags::GetTempFlagNum>},
    {"ScGetTempFlagStr", GetStr<&ScriptFlags::GetTempFlagStr>},
    {"ScSetEventFlag", SetTyped<&ScriptFlags::SetEventFlagNum, &ScriptFlags::SetEventFlagStr>},
    {"ScSetEventFlagNotExist", SetTyped<&ScriptFlags::SetEventFlagNumNotExist, &ScriptFlags::SetEventFlagStrNotExist>},
    {"ScGetEventFlagNum", GetNum<&ScriptFlags::GetEventFlagNum>},
    {"ScGetEventFlagStr", GetStr<&ScriptFlags::GetEventFlagStr>},
    {"ScSetSystemFlag", SetTyped<&ScriptFlags::SetSystemFlagNum, &ScriptFlags::SetSystemFlagStr>},
    {"ScSetSystemFlagNotExist", SetTyped<&ScriptFlags::SetSystemFlagNumNotExist, &ScriptFlags::SetSystemFlagStrNotExist>},
    {"ScGetSystemFlagNum", GetNum<&ScriptFlags::GetSystemFlagNum>},
    {"ScGetSystemFlagStr", GetStr<&ScriptFlags::GetSystemFlagStr>},
    {"ScSetFlag", ScSetFlag},
    {"ScGetFlagNum", GetNum<&ScriptFlags::GetFlagNum>},
    {"ScGetFlagStr", GetStr<&ScriptFlags::GetFlagStr>},
    {"ScCreateArrayFlag", ScCreateArrayFlag},
    {nullptr, nullptr},
};

void RegisterFlagScriptFunctions(lua_State* L) {
  for (const luaL_Reg* r = kFlagScriptFunctions; r->name; ++r) lua_register(L, r->name, r->func);
}
