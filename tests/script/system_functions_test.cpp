// The system bindings: the digit of a number, the fade, the save name and the scene's
// fast variables.
#include <gtest/gtest.h>

#include <string>

#include "gfx2d/fade.h"
#include "script/system_functions.h"
#include "support/event_main_fixture.h"

namespace {

TEST(CulcNumberDigit, DigitsAndTheEndOfTheNumber) {
  const struct {
    long long n, d;
    int expected;
  } cases[] = {{1234, 100, 2}, {1234, 1000, 1}, {1234, 10000, -1}, {7, 1, 7},   {0, 1, -1},
               {1234, 0, -1},  {1234, -10, -1}, {-5, 1, -1},       {1234, 1, 4}, {10, 10, 1}};
  for (const auto& c : cases) EXPECT_EQ(CulcNumberDigit(c.n, c.d), c.expected) << c.n << " " << c.d;
}

struct SceneWithFastVars : FakeScene {
  FastVars vars;
  FastVars* FastVariables() override { return &vars; }
};

class SystemFunctions : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine->SetScene(&withVars);
    savedFade_ = g_Fade;
    g_Fade = FadeState{};
  }
  void TearDown() override {
    g_Fade = savedFade_;
    EngineTest::TearDown();
  }
  // The first result of the call as text: "nil" for none, "error" for a script error.
  std::string Run(const std::string& code) {
    const int top = lua_gettop(L);
    if (luaL_dostring(L, ("return " + code).c_str()) != 0) {
      lua_settop(L, top);
      return "error";
    }
    std::string v = "nil";
    if (lua_gettop(L) > top && !lua_isnil(L, top + 1)) v = lua_tostring(L, top + 1) ? lua_tostring(L, top + 1) : "?";
    lua_settop(L, top);
    return v;
  }
  SceneWithFastVars withVars;

 private:
  FadeState savedFade_;
};

TEST_F(SystemFunctions, FastVariablesKeepTheirSlotsAndIgnoreOthers) {
  const struct {
    const char* code;
    const char* expected;
  } steps[] = {
      {"ScSetFastIntVar(0, 42)", "nil"},  {"ScGetFastIntVar(0)", "42"},
      {"ScSetFastIntVar(119, 7)", "nil"}, {"ScGetFastIntVar(119)", "7"},
      {"ScSetFastIntVar(120, 9)", "nil"}, {"ScGetFastIntVar(120)", "0"},
      {"ScGetFastIntVar(-1)", "0"},       {"ScSetFastDblVar(3, 2.5)", "nil"},
      {"ScGetFastDblVar(3)", "2.5"},      {"ScSetFastStrVar(5, 'abc')", "nil"},
      {"ScGetFastStrVar(5)", "abc"},      {"ScGetFastSubStrVar(5)", ""},
      {"ScSetFastSubStrVar(5, 'x')", "nil"}, {"ScGetFastSubStrVar(5)", "x"},
      {"ScGetFastStrVar(120)", ""},
      // Read counting back from the last argument: a surplus leading one is ignored.
      {"ScSetFastIntVar('surplus', 1, 11)", "nil"}, {"ScGetFastIntVar('surplus', 1)", "11"},
      {"ScSetFastIntVar(1, 'x')", "error"},
  };
  for (const auto& s : steps) EXPECT_EQ(Run(s.code), s.expected) << s.code;
  EXPECT_EQ(withVars.vars.ints[0], 42);
  EXPECT_EQ(withVars.vars.strs[5], "abc");
  // Without a scene nothing is kept.
  engine->SetScene(nullptr);
  EXPECT_EQ(Run("ScSetFastIntVar(0, 5)"), "nil");
  EXPECT_EQ(Run("ScGetFastIntVar(0)"), "0");
  EXPECT_EQ(withVars.vars.ints[0], 42);
}

TEST_F(SystemFunctions, AFadeOutNeverRestartsAShownFade) {
  EXPECT_EQ(Run("ScGetIsFadeExist()"), "0");
  Run("ScFadeOut(0xFF000000, 500)");
  EXPECT_EQ(g_Fade.direction, 1);
  EXPECT_EQ(g_Fade.duration, 500);
  EXPECT_EQ(g_Fade.colour, 0xFF000000u);
  EXPECT_EQ(Run("ScGetIsFadeExist()"), "1");
  // While it runs, after it has covered the screen and while it fades in: unchanged.
  Run("ScFadeOut(0xFFFFFFFF, 100)");
  EXPECT_EQ(g_Fade.duration, 500);
  FinishFade();
  Run("ScFadeOut(0xFFFFFFFF, 100)");
  EXPECT_EQ(g_Fade.colour, 0xFF000000u);
  EXPECT_EQ(Run("ScGetIsFadeExist()"), "1");
  Run("ScFadeIn(0xFFFFFFFF, 300)");
  EXPECT_EQ(g_Fade.direction, -1);
  EXPECT_EQ(g_Fade.duration, 300);
  EXPECT_EQ(g_Fade.colour, 0xFFFFFFFFu);
  Run("ScFadeOut(0xFF000000, 100)");
  EXPECT_EQ(g_Fade.direction, -1);
  FinishFade();
  EXPECT_EQ(Run("ScGetIsFadeExist()"), "0");
}

TEST_F(SystemFunctions, SaveNameIsCutOnAWholeCharacter) {
  Run("ScSetSaveName('Day one')");
  EXPECT_EQ(engine->saveName, "Day one");
  // 253 single bytes and a two-byte character: the character does not fit in 254.
  Run("ScSetSaveName(string.rep('a', 253) .. '\\130\\160')");
  EXPECT_EQ(engine->saveName, std::string(253, 'a'));
}

}  // namespace
