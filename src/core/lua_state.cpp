#include "core/lua_state.h"

#include <cstring>

namespace {

void OpenOne(lua_State* L, lua_CFunction open, const char* name) {
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

void ClearGlobal(lua_State* L, const char* name) {
  lua_pushnil(L);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

// Lua 5.1's library openers also park each library in the registry's _LOADED table;
// clearing that entry too keeps a removed library unreachable from anything left.
void ForgetLibrary(lua_State* L, const char* name) {
  ClearGlobal(L, name);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 1);
}

bool IsBinaryChunk(const char* text, size_t size) { return size > 0 && text[0] == LUA_SIGNATURE[0]; }

// loadstring (s [, chunkname]) with binary chunks refused.
int SafeLoadString(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* chunkName = luaL_optstring(L, 2, text);
  if (LoadLuaText(L, text, size, chunkName) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// load (func [, chunkname]): the pieces are gathered first so that the first byte can be
// checked before anything is compiled.
int SafeLoad(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const char* chunkName = luaL_optstring(L, 2, "=(load)");
  luaL_Buffer buf;
  luaL_buffinit(L, &buf);
  // The buffer keeps its pieces on the stack, so the reader is called from a copy above them.
  for (;;) {
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    if (!lua_isstring(L, -1)) {
      lua_pop(L, 1);
      luaL_pushresult(&buf);
      lua_pushnil(L);
      lua_pushliteral(L, "reader function must return a string");
      return 2;
    }
    size_t n = 0;
    lua_tolstring(L, -1, &n);
    if (n == 0) {
      lua_pop(L, 1);
      break;
    }
    luaL_addvalue(&buf);
  }
  luaL_pushresult(&buf);
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  if (LoadLuaText(L, text, size, chunkName) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

void OpenBase(lua_State* L) {
  OpenOne(L, luaopen_base, "");
  ClearGlobal(L, "dofile");
  ClearGlobal(L, "loadfile");
  lua_register(L, "loadstring", SafeLoadString);
  lua_register(L, "load", SafeLoad);
  // Anything a fuller opening of the libraries may have left behind.
  ForgetLibrary(L, LUA_IOLIBNAME);
  ForgetLibrary(L, LUA_LOADLIBNAME);
  ForgetLibrary(L, LUA_DBLIBNAME);
  ClearGlobal(L, "require");
  ClearGlobal(L, "module");
}

// Keeps only the clock and calendar functions of os: execute, exit, getenv, remove,
// rename, setlocale and tmpname reach the process or the disk.
void OpenLimitedOs(lua_State* L) {
  static const char* const kKept[] = {"time", "clock", "date", "difftime"};
  OpenOne(L, luaopen_os, LUA_OSLIBNAME);
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_OSLIBNAME);
  lua_newtable(L);
  for (const char* name : kKept) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  // Replace the library table in place so that _LOADED.os holds the same limited table.
  lua_pushnil(L);
  while (lua_next(L, -3) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, -5);
  }
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -5);
  }
  lua_pop(L, 2);
}

}  // namespace

int LoadLuaText(lua_State* L, const char* text, size_t size, const char* chunkName) {
  if (IsBinaryChunk(text, size)) {
    lua_pushliteral(L, "precompiled chunks are not accepted");
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(L, text, size, chunkName);
}

void OpenScriptLibraries(lua_State* L) {
  OpenBase(L);
  OpenOne(L, luaopen_string, LUA_STRLIBNAME);
  OpenOne(L, luaopen_table, LUA_TABLIBNAME);
  OpenOne(L, luaopen_math, LUA_MATHLIBNAME);
  OpenLimitedOs(L);
}

void OpenDataLibraries(lua_State* L) {
  OpenBase(L);
  OpenOne(L, luaopen_string, LUA_STRLIBNAME);
  OpenOne(L, luaopen_table, LUA_TABLIBNAME);
  OpenOne(L, luaopen_math, LUA_MATHLIBNAME);
  ForgetLibrary(L, LUA_OSLIBNAME);
}

lua_State* NewScriptLuaState() {
  lua_State* L = luaL_newstate();
  if (L) OpenScriptLibraries(L);
  return L;
}

lua_State* NewDataLuaState() {
  lua_State* L = luaL_newstate();
  if (L) OpenDataLibraries(L);
  return L;
}
