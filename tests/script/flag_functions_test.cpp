/*
 * Runs short Lua chunks against the registered flag functions and compares what comes back, or
 * what the flag store holds afterwards, with fixed values. Each test has its own Lua state and its
 * own ScriptFlags, and SetScriptFunctionFlags connects the two, so a flag can be set from a script
 * and checked from C++ or the other way round. Run turns a result and an error alike into text,
 * which lets tables of cases compare plain strings.
 */
#include "script/flag_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "script/flag_store.h"
#include "core/lua_state.h"

namespace {

class FlagFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    L = NewScriptLuaState();
    RegisterFlagScriptFunctions(L);
    SetScriptFunctionFlags(&flags);
  }
  void TearDown() override {
    // The functions reach the store through a pointer set outside the fixture, so it is cleared
    // before the flags member is destroyed.
    SetScriptFunctionFlags(nullptr);
    lua_close(L);
  }
  // Runs a chunk; gives its one result as text, or "error: ..." when it raised an error.
  std::string Run(const std::string& code) {
    // A failed load and a failed call both leave their message on top of the stack, so one branch
    // serves both. The call asks for one result, so a chunk without a return gives nil.
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
      std::string msg = std::string("error: ") + lua_tostring(L, -1);
      lua_pop(L, 1);
      return msg;
    }
    std::string out = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
  }
  lua_State* L = nullptr;
  ScriptFlags flags;
};

}  // namespace

TEST_F(FlagFunctions, ReadAndWriteThroughScripts) {
  struct Case { const char* code; const char* want; };
  const Case cases[] = {
      {"ScSetFlag('T_a', 5) return ScGetFlagStr('T_a')", "5.000000"},
      {"ScSetFlag('T_a', '7x') return ScGetFlagNum('T_a')", "7"},
      {"ScSetFlag('T_src', 2.5) ScSetFlag('E_n', '&T_src') return ScGetEventFlagNum('E_n')", "2.5"},
      {"ScSetFlag('E_t', '$T_src') return ScGetEventFlagStr('E_t')", "2.500000"},
      {"ScSetTempFlag('T_raw', '&T_src') return ScGetTempFlagStr('T_raw')", "&T_src"},
      {"ScSetSystemFlag('S_v', '10') return ScGetSystemFlagNum('S_v') + 1", "11"},
      {"ScSetFlag('plain', 3) return ScGetFlagNum('plain')", "3"},
      {"return ScSetFlag('T_z', {})", "0"},
      {"return ScGetFlagStr('T_z')", ""},
      // Arguments count back from the last one: surplus leading ones are ignored.
      {"ScSetFlag('extra', 'T_b', 4) return ScGetFlagNum(1, 2, 'T_b')", "4"},
      {"ScSetEventFlagNotExist('E_once', 1) ScSetEventFlagNotExist('E_once', 2) return ScGetFlagNum('E_once')", "1"},
      {"ScSetSystemFlagNotExist('S_s', 'a') ScSetSystemFlagNotExist('S_s', 'b') return ScGetSystemFlagStr('S_s')", "a"},
      {"ScSetTempFlag('T_i', 2) ScSetFlag('A[&T_i]', 8) return ScGetFlagNum('A[02]')", "8"},
  };
  // The cases share one store and run in table order: T_src, set to 2.5 by the third case, is
  // still there for the '$T_src' of the fourth.
  for (const auto& c : cases) EXPECT_EQ(Run(c.code), c.want) << c.code;
  EXPECT_EQ(flags.GetFlagNum("E_n"), 2.5);  // the engine's flags are the scripts' flags
}

TEST_F(FlagFunctions, CreateArrayFlag) {
  flags.SetEventFlagStr("E_A[1]", "keep");
  EXPECT_EQ(Run("return ScCreateArrayFlag('E_A', 3, 0, 'overwrite')"), "0");
  EXPECT_EQ(flags.GetFlagStr("E_A[1]"), "keep");
  EXPECT_EQ(flags.GetFlagStr("E_A[2]"), "0.000000");
  // The option is matched with its case: 'overwrite' above left "keep" in place, 'OverWrite'
  // replaces it with 5.
  Run("ScCreateArrayFlag('E_A', 3, 5, 'OverWrite')");
  EXPECT_EQ(flags.GetFlagNum("E_A[1]"), 5.0);
  Run("ScCreateArrayFlag('T_S', 2, 'x', 'OverWrite')");
  EXPECT_EQ(flags.GetFlagStr("T_S[1]"), "x");
  Run("ScCreateArrayFlag('T_N', 2, {}, 'OverWrite')");
  EXPECT_FALSE(flags.IsFlagExist("T_N[0]"));
}

TEST_F(FlagFunctions, MissingOrWrongArgumentsRaiseScriptErrors) {
  const char* const calls[] = {
      "ScGetFlagNum()", "ScSetFlag('T_a')", "ScGetFlagNum({})", "ScCreateArrayFlag('A', 'x', 1, 'OverWrite')",
      "ScCreateArrayFlag('A', 1, 'OverWrite')",
  };
  // Searching backwards from position 0 can match at the start only, so this is a prefix test.
  for (const char* call : calls) EXPECT_EQ(Run(call).rfind("error: ", 0), 0u) << call;
}
