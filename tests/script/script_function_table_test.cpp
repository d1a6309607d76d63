// The script-function table takes the tables of the floors above the script engine.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/lua_state.h"
#include "script/script_functions.h"

namespace {

int g_calls = 0;
int CountCall(lua_State*) {
  ++g_calls;
  return 0;
}
const luaL_Reg kAbove[] = {{"ScTestFromAbove", CountCall}, {nullptr, nullptr}};

TEST(ScriptFunctionTable, AnAddedTableIsRegisteredOnceBesideTheEnginesOwn) {
  AddScriptFunctionTable(kAbove);
  AddScriptFunctionTable(kAbove);  // a second start-up adds it again: still one table
  AddScriptFunctionTable(nullptr);
  lua_State* L = NewScriptLuaState();
  RegisterScriptFunctions(L);
  g_calls = 0;
  ASSERT_EQ(luaL_dostring(L, "ScTestFromAbove() ScTestFromAbove()"), 0) << lua_tostring(L, -1);
  EXPECT_EQ(g_calls, 2);
  // The engine's own functions are there too.
  lua_getglobal(L, "ScSetNextScene");
  EXPECT_TRUE(lua_isfunction(L, -1));
  lua_close(L);
}

}  // namespace
