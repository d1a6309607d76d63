// Argument positions of script functions. Most script functions read their arguments
// counting back from the last one given, so a call with surplus leading arguments still
// finds its parameters; the rest read from the first. A missing argument raises the usual
// Lua argument error in the calling script.
#pragma once
#include <lua.hpp>

// Stack index of parameter `k` (0-based) of a function with `count` parameters read
// counting back from the last argument. Raises the argument error when it is missing.
inline int ArgFromLast(lua_State* L, int count, int k) {
  int index = lua_gettop(L) - count + 1 + k;
  if (index < 1) luaL_argerror(L, k + 1, "value expected");
  return index;
}
