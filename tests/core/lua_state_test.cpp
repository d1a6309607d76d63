#include "core/lua_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a chunk that returns one value and gives it as text ("nil" for nil, "error: ..."
// when the chunk fails).
std::string Eval(lua_State* L, const std::string& code) {
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    std::string msg = std::string("error: ") + lua_tostring(L, -1);
    lua_pop(L, 1);
    return msg;
  }
  std::string out = lua_isnil(L, -1) ? "nil" : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                                     : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
  lua_pop(L, 1);
  return out;
}

struct StateCloser {
  lua_State* L;
  ~StateCloser() { lua_close(L); }
};

// Everything that reaches the process, the disk or native code.
const char* const kRemovedEverywhere[] = {
    "io", "package", "require", "module", "dofile", "loadfile", "debug", "os and os.execute",
    "os and os.exit", "os and os.getenv", "os and os.remove", "os and os.rename", "os and os.tmpname",
    "os and os.setlocale",
};

}  // namespace

TEST(LuaState, ScriptStateHasNoProcessOrFileAccess) {
  lua_State* L = NewScriptLuaState();
  ASSERT_NE(L, nullptr);
  StateCloser closer{L};
  for (const char* expr : kRemovedEverywhere) EXPECT_EQ(Eval(L, std::string("return ") + expr), "nil") << expr;
}

TEST(LuaState, ScriptStateKeepsTheHarmlessLibraries) {
  lua_State* L = NewScriptLuaState();
  StateCloser closer{L};
  struct Case { const char* code; const char* want; };
  const Case cases[] = {
      {"return type(os.time())", "number"},
      {"return type(os.clock())", "number"},
      {"return os.date('!%Y', 0)", "1970"},
      {"return os.difftime(10, 4)", "6"},
      {"return string.format('%d-%s', 3, 'x')", "3-x"},
      {"return table.concat({1, 2, 3}, ',')", "1,2,3"},
      {"return math.floor(2.7)", "2"},
      {"local co = coroutine.create(function() coroutine.yield(5) end) local ok, v = coroutine.resume(co) return v", "5"},
      {"return loadstring('return 1 + 1')()", "2"},
      {"local parts = {'return ', '7'} local i = 0 return load(function() i = i + 1 return parts[i] end)()", "7"},
      {"return select(2, loadstring('return +'))  ~= nil", "true"},
      {"return tostring(pcall(error, 'x'))", "false"},
      {"return type(setmetatable) .. type(ipairs) .. type(tonumber)", "functionfunctionfunction"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(L, c.code), c.want) << c.code;
}

TEST(LuaState, PrecompiledChunksAreRefused) {
  lua_State* L = NewScriptLuaState();
  StateCloser closer{L};
  // Unverified bytecode could reach the interpreter's memory.
  EXPECT_EQ(Eval(L, "return loadstring(string.dump(function() return 1 end))"), "nil");
  EXPECT_EQ(Eval(L, "local s = string.dump(function() return 1 end) local done = false "
                    "return load(function() if done then return nil end done = true return s end)"),
            "nil");
  std::string binary = "\x1bLua";
  EXPECT_NE(LoadLuaText(L, binary.data(), binary.size(), "=x"), 0);
  lua_pop(L, 1);
  const char text[] = "return 3";
  ASSERT_EQ(LoadLuaText(L, text, sizeof text - 1, "=x"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 3);
  lua_pop(L, 1);
}

TEST(LuaState, DataStateHasOnlyBaseStringTableMath) {
  lua_State* L = NewDataLuaState();
  ASSERT_NE(L, nullptr);
  StateCloser closer{L};
  for (const char* expr : kRemovedEverywhere) EXPECT_EQ(Eval(L, std::string("return ") + expr), "nil") << expr;
  EXPECT_EQ(Eval(L, "return os"), "nil");
  EXPECT_EQ(Eval(L, "return string.rep('a', 3) .. table.concat({'b'}) .. math.max(1, 2)"), "aaab2");
  EXPECT_EQ(Eval(L, "g_Value = {1, 2} return #g_Value"), "2");
}

TEST(LuaState, ReopeningRestoresTheLimits) {
  // A state that had every standard library opened (as a careless reload might do) is
  // brought back to the limited set.
  lua_State* L = luaL_newstate();
  StateCloser closer{L};
  luaL_openlibs(L);
  ASSERT_NE(Eval(L, "return io"), "nil");
  OpenScriptLibraries(L);
  for (const char* expr : kRemovedEverywhere) EXPECT_EQ(Eval(L, std::string("return ") + expr), "nil") << expr;
  EXPECT_EQ(Eval(L, "return type(os.time)"), "function");
}

// Runaway code in either kind of state is stopped and reported as a failed run, however
// it tries to carry on (catching the stop, growing memory from C); the state stays
// usable for the next run.
TEST(LuaState, RunawayRunsAreStoppedByTheBudget) {
  struct Case {
    const char* code;
    const char* reason;  // in the error text
  };
  const Case cases[] = {
      {"while true do end", "instruction or time limit"},
      {"local function f() return f() end return f()", "instruction or time limit"},  // a tail call never ends
      {"while true do pcall(function() while true do end end) end", "instruction or time limit"},
      {"while true do pcall(loadstring('while true do end')) end", "instruction or time limit"},
      {"local s = 'x' for i = 1, 40 do s = s .. s end", "memory limit of 256 MiB"},
  };
  for (auto make : {NewScriptLuaState, NewDataLuaState}) {
    lua_State* L = make();
    StateCloser closer{L};
    for (const Case& c : cases) {
      ResetLuaBudget(L);
      ASSERT_EQ(luaL_loadstring(L, c.code), 0) << c.code;
      int status = lua_pcall(L, 0, 0, 0);
      ASSERT_NE(status, 0) << c.code;
      EXPECT_NE(LuaRunError(L, status).find(c.reason), std::string::npos) << c.code << ": " << LuaRunError(L, status);
      EXPECT_TRUE(LuaBudgetStopped(L)) << c.code;
      lua_pop(L, 1);
      lua_gc(L, LUA_GCCOLLECT, 0);
      // The next run starts with a fresh budget and goes through.
      ResetLuaBudget(L);
      EXPECT_FALSE(LuaBudgetStopped(L));
      EXPECT_EQ(Eval(L, "local n = 0 for i = 1, 100000 do n = n + i end return n"), "5000050000") << c.code;
    }
  }
}

// A coroutine (every event line runs on one) is stopped inside its resume; threads made
// after the state take its budget along.
TEST(LuaState, ThreadsRunOnTheStatesBudget) {
  lua_State* L = NewScriptLuaState();
  StateCloser closer{L};
  lua_State* t = lua_newthread(L);
  ResetLuaBudget(t);
  ASSERT_EQ(luaL_loadstring(t, "local s = 0 while true do s = s + 1 end"), 0);
  int status = lua_resume(t, 0);
  EXPECT_EQ(status, LUA_ERRRUN);
  EXPECT_NE(LuaRunError(t, status).find("instruction or time limit"), std::string::npos) << LuaRunError(t, status);
  lua_pop(L, 1);
}
