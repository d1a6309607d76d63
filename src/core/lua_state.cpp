#include "core/lua_state.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The count hook fires every kHookStep instructions; the budget is checked there.
constexpr int kHookStep = 10000;

uint64_t g_instructionLimit = kLuaInstructionLimit;
std::chrono::steady_clock::duration g_timeLimit = kLuaTimeLimit;

// One per state, the allocator's user data. It lives as long as the state's memory:
// the allocator frees it with the state's last block (lua_close frees the main state
// block last, and nothing is allocated before it).
struct LuaBudget {
  size_t used = 0;
  uint64_t instructions = 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  bool stopped = false;        // the instruction limit was reached in this run
  bool memoryRefused = false;  // an allocation past the cap was refused in this run
};

void* BudgetAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* b = static_cast<LuaBudget*>(ud);
  if (nsize == 0) {
    std::free(ptr);
    b->used -= osize;
    if (b->used == 0) delete b;
    return nullptr;
  }
  // Growth past the cap is refused; shrinking never fails (Lua relies on that).
  if (nsize > osize && nsize - osize > kLuaMemoryLimit - b->used) {
    b->memoryRefused = true;
    return nullptr;
  }
  void* p = std::realloc(ptr, nsize);
  if (!p) {
    if (nsize > osize) b->memoryRefused = true;
    return nsize > osize ? nullptr : ptr;
  }
  b->used = b->used - osize + nsize;
  return p;
}

LuaBudget* BudgetOf(lua_State* L) {
  void* ud = nullptr;
  if (!L || lua_getallocf(L, &ud) != BudgetAlloc) return nullptr;
  return static_cast<LuaBudget*>(ud);
}

const char kInstructionLimitText[] = "stopped: the script ran past its instruction or time limit (endless loop?)";

void BudgetHook(lua_State* L, lua_Debug*) {
  LuaBudget* b = BudgetOf(L);
  if (!b) return;
  if (!b->stopped) {
    b->instructions += static_cast<uint64_t>(lua_gethookcount(L));
    // Some instructions cost far more than others (a call into C, an error caught and
    // raised again), so the clock is the second bound of a run.
    if (b->instructions < g_instructionLimit && std::chrono::steady_clock::now() - b->started < g_timeLimit)
      return;
    b->stopped = true;
  }
  // From now on every instruction of this thread fails, so a pcall in the script can
  // catch the error but never go on running: the stop reaches the runner.
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
  luaL_where(L, 0);  // the function that was running, not its caller
  lua_pushstring(L, kInstructionLimitText);
  lua_concat(L, 2);
  lua_error(L);
}

lua_State* NewBudgetedState() {
  auto* b = new LuaBudget;
  lua_State* L = lua_newstate(BudgetAlloc, b);
  // Without a state (the system refused a few hundred bytes) the budget is left alone:
  // a half-made state has already freed it with its last block.
  if (!L) return nullptr;
  // Threads made later copy the hook of the thread that makes them.
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kHookStep);
  return L;
}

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

void SetLuaRunLimits(uint64_t instructions, std::chrono::milliseconds time) {
  g_instructionLimit = instructions;
  g_timeLimit = time;
}

void ResetLuaLimits() {
  g_instructionLimit = kLuaInstructionLimit;
  g_timeLimit = kLuaTimeLimit;
}

void ResetLuaBudget(lua_State* L) {
  LuaBudget* b = BudgetOf(L);
  if (!b) return;
  b->instructions = 0;
  b->started = std::chrono::steady_clock::now();
  b->stopped = false;
  b->memoryRefused = false;
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kHookStep);
}

bool LuaBudgetStopped(lua_State* L) {
  LuaBudget* b = BudgetOf(L);
  return b && (b->stopped || b->memoryRefused);
}

std::string LuaRunError(lua_State* L, int status) {
  LuaBudget* b = BudgetOf(L);
  if (status == LUA_ERRMEM && b && b->memoryRefused)
    return "stopped: the script used up its memory limit of " + std::to_string(kLuaMemoryLimit >> 20) + " MiB";
  const char* msg = lua_tostring(L, -1);
  return msg ? msg : "(error object is not a string)";
}

lua_State* NewScriptLuaState() {
  lua_State* L = NewBudgetedState();
  if (L) OpenScriptLibraries(L);
  return L;
}

lua_State* NewDataLuaState() {
  lua_State* L = NewBudgetedState();
  if (L) OpenDataLibraries(L);
  return L;
}
