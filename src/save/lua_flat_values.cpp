#include "save/lua_flat_values.h"

#include "core/text_helpers.h"

int32_t LuaFlatValue::Int() const { return TruncToIntRange(Num()); }

std::vector<LuaFlatValue> ReadFlatGlobal(lua_State* L, const char* name) {
  std::vector<LuaFlatValue> out;
  if (!L) return out;
  const int top = lua_gettop(L);
  lua_getglobal(L, name);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      LuaFlatValue v;
      v.isNumber = lua_type(L, -1) == LUA_TNUMBER;
      v.hasNumber = lua_isnumber(L, -1) != 0;
      if (v.hasNumber) v.number = lua_tonumber(L, -1);
      if (lua_isstring(L, -1)) {
        // Converted on a copy: lua_tolstring turns a number into a text in place, and a
        // changed value under lua_next would be harmless but a changed key would not be.
        lua_pushvalue(L, -1);
        size_t n = 0;
        const char* t = lua_tolstring(L, -1, &n);
        v.hasText = true;
        v.text.assign(t, n);
        lua_pop(L, 1);
      }
      out.push_back(std::move(v));
      lua_pop(L, 1);  // the value; the key stays for the next step
    }
  }
  lua_settop(L, top);
  return out;
}

bool ReadNumberGroup(lua_State* L, const char* const* keys, int count, double* out) {
  const int top = lua_gettop(L);
  bool all = true;
  for (int i = 0; i < count && all; ++i) {
    lua_getglobal(L, keys[i]);
    if (lua_isnumber(L, -1)) out[i] = lua_tonumber(L, -1);
    else all = false;
  }
  lua_settop(L, top);
  return all;
}

int16_t LuaNumberTo16(double v) { return static_cast<int16_t>(static_cast<uint16_t>(TruncToIntRange(v) & 0xFFFF)); }
