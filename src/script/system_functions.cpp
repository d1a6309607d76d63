#include "script/system_functions.h"

#include <string>

#include "gfx2d/fade.h"
#include "platform/text.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/script_args.h"

int CulcNumberDigit(long long n, long long d) {
  if (d <= 0 || n < d) return -1;
  return static_cast<int>((n / d) % 10);
}

namespace {

int PushZero(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

// The colour is the script's integer taken as 32 bits: scripts write 0xFF000000 and the
// like, which a plain int would not hold.
uint32_t Colour(lua_State* L, int at) {
  double v = luaL_checknumber(L, at);
  if (!(v > -4294967296.0 && v < 4294967296.0)) return 0;
  return static_cast<uint32_t>(static_cast<long long>(v) & 0xFFFFFFFFll);
}

int ScFadeOut(lua_State* L) {
  uint32_t colour = Colour(L, ArgFromLast(L, 2, 0));
  int ms = static_cast<int>(luaL_checkinteger(L, ArgFromLast(L, 2, 1)));
  // A fade already shown (running, holding the screen covered, or fading in) is never
  // restarted from black: the screen would flicker.
  if (!g_Fade.visible) StartFadeOut(ms, colour);
  return PushZero(L);
}

int ScFadeIn(lua_State* L) {
  uint32_t colour = Colour(L, ArgFromLast(L, 2, 0));
  int ms = static_cast<int>(luaL_checkinteger(L, ArgFromLast(L, 2, 1)));
  StartFadeIn(ms, colour);
  return PushZero(L);
}

int ScGetIsFadeExist(lua_State* L) {
  lua_pushnumber(L, g_Fade.visible ? 1 : 0);
  return 1;
}

int ScCulcNumberDigit(lua_State* L) {
  long long n = static_cast<long long>(luaL_checkinteger(L, 1));
  long long d = static_cast<long long>(luaL_checkinteger(L, 2));
  lua_pushnumber(L, CulcNumberDigit(n, d));
  return 1;
}

// The save name goes into the save file's fields of a fixed size: a longer one is cut on
// a whole character, never in the middle of one.
int ScSetSaveName(lua_State* L) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, ArgFromLast(L, 1, 0), &n);
  size_t keep = 0;
  while (keep < n) {
    size_t step = sys::IsLeadByte(static_cast<unsigned char>(s[keep])) && keep + 1 < n ? 2 : 1;
    if (keep + step > C_EventMain::kMaxNameBytes) break;
    keep += step;
  }
  if (!g_EventMain) luaL_error(L, "no event engine");
  g_EventMain->saveName.assign(s, keep);
  return PushZero(L);
}

FastVars* Fast() {
  EventSceneHooks* scene = g_EventMain ? g_EventMain->Scene() : nullptr;
  return scene ? scene->FastVariables() : nullptr;
}

// The slot of an index, or -1 outside 0..119 (or without a scene).
int Slot(lua_State* L, int at) {
  lua_Integer i = luaL_checkinteger(L, at);
  return Fast() && i >= 0 && i < FastVars::kCount ? static_cast<int>(i) : -1;
}

int ScSetFastIntVar(lua_State* L) {
  int i = Slot(L, ArgFromLast(L, 2, 0));
  int v = static_cast<int>(luaL_checkinteger(L, ArgFromLast(L, 2, 1)));
  if (i >= 0) Fast()->ints[i] = v;
  return 0;
}

int ScGetFastIntVar(lua_State* L) {
  int i = Slot(L, ArgFromLast(L, 1, 0));
  lua_pushnumber(L, i >= 0 ? Fast()->ints[i] : 0);
  return 1;
}

int ScSetFastDblVar(lua_State* L) {
  int i = Slot(L, ArgFromLast(L, 2, 0));
  double v = luaL_checknumber(L, ArgFromLast(L, 2, 1));
  if (i >= 0) Fast()->nums[i] = v;
  return 0;
}

int ScGetFastDblVar(lua_State* L) {
  int i = Slot(L, ArgFromLast(L, 1, 0));
  lua_pushnumber(L, i >= 0 ? Fast()->nums[i] : 0.0);
  return 1;
}

template <std::string (FastVars::*Texts)[FastVars::kCount]>
int ScSetFastText(lua_State* L) {
  int i = Slot(L, ArgFromLast(L, 2, 0));
  size_t n = 0;
  const char* s = luaL_checklstring(L, ArgFromLast(L, 2, 1), &n);
  if (i >= 0) (Fast()->*Texts)[i].assign(s, n);
  return 0;
}

template <std::string (FastVars::*Texts)[FastVars::kCount]>
int ScGetFastText(lua_State* L) {
  int i = Slot(L, ArgFromLast(L, 1, 0));
  const std::string empty;
  const std::string& v = i >= 0 ? (Fast()->*Texts)[i] : empty;
  lua_pushlstring(L, v.data(), v.size());
  return 1;
}

}  // namespace

const luaL_Reg kSystemScriptFunctions[] = {
    {"ScSetFastIntVar", ScSetFastIntVar},
    {"ScGetFastIntVar", ScGetFastIntVar},
    {"ScSetFastDblVar", ScSetFastDblVar},
    {"ScGetFastDblVar", ScGetFastDblVar},
    {"ScSetFastStrVar", ScSetFastText<&FastVars::strs>},
    {"ScGetFastStrVar", ScGetFastText<&FastVars::strs>},
    {"ScSetFastSubStrVar", ScSetFastText<&FastVars::subStrs>},
    {"ScGetFastSubStrVar", ScGetFastText<&FastVars::subStrs>},
    {"ScCulcNumberDigit", ScCulcNumberDigit},
    {"ScSetSaveName", ScSetSaveName},
    {"ScFadeIn", ScFadeIn},
    {"ScFadeOut", ScFadeOut},
    {"ScGetIsFadeExist", ScGetIsFadeExist},
    {nullptr, nullptr},
};
