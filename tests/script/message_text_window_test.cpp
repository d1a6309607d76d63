// Texts on their way into the scene's windows: variables embedded in full-width
// characters, the voice tag of a message cut out and played, the history kept.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "core/text_helpers.h"
#include "gfx2d/window_layer.h"
#include "script/event_main.h"
#include "core/lua_state.h"
#include "script/script_functions.h"
#include "script/window_registry.h"

namespace {

#define KO "\x82\xb1"  // two double-byte characters of the spoken line
#define N "\x82\xf1"
#define TAG "<voice buf='3' file='v01.ogg'>"

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* t : {"MES", "MES", "SEL", "PLN"}) SetupWindow(scene.windows, t, 1, "", 400, 200, 0, 0, false, true);
    engine.history.add = true;
    engine.flags.SetFlagNum("T_x", 12);
    engine.flags.SetFlagStr("T_f", "3.5");
  }

  std::string TextOf(const char* type, int page) { return FindWindow(scene.windows, type, page)->text; }

  // A scene that records the voices its messages would play.
  struct VoiceScene : C_BaseScene {
    std::vector<std::string> voices;
    void PlayVoice(const std::string& tag) override { voices.push_back(tag); }
  };
  VoiceScene scene;
  C_EventMain engine;
  std::vector<std::string>& voices = scene.voices;
};

TEST_F(MessageWindowTest, TextReachesTheWindow) {
  const std::string twelve = ToFullWidth("12");
  const std::string threeHalf = ToFullWidth("3.5");
  struct Case {
    const char* type;
    int page;
    std::string text, shown, played;
    size_t entries;  // history entries afterwards
  } cases[] = {
      {"MES", 0, "x<%dT_x>y", "x" + twelve + "y", "", 1},
      {"MES", 0, "<%dT_f>", ToFullWidth("3"), "", 1},
      {"MES", 0, "<%sT_f>", threeHalf, "", 1},
      {"MES", 0, "<%dT_none>!", "!", "", 1},
      // No ">": this and every later reference stay as written.
      {"MES", 0, "<%dT_x", "<%dT_x", "", 1},
      {"MES", 0, TAG "<n>" KO N, KO N, TAG, 1},
      {"MES", 0, "a" TAG "b", "ab", TAG, 1},
      // Other windows keep the tag, play nothing and record nothing.
      {"SEL", 0, TAG "<n>" KO, TAG "<n>" KO, "", 0},
      {"PLN", 1, "<%dT_x>", twelve, "", 0},
  };
  for (const Case& c : cases) {
    engine.history.texts.clear();
    engine.history.voices.clear();
    voices.clear();
    EXPECT_EQ(SetWindowText(engine, scene, c.type, c.page, c.text), 0);
    EXPECT_EQ(TextOf(c.type, c.page), c.shown) << c.text;
    EXPECT_EQ(voices, c.played.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.played}) << c.text;
    EXPECT_EQ(engine.history.texts.size(), c.entries) << c.text;
    if (c.entries) {
      EXPECT_EQ(engine.history.texts.back(), c.shown + "<n>") << c.text;
      EXPECT_EQ(engine.history.voices.back(), c.played) << c.text;
    }
  }
}

TEST_F(MessageWindowTest, HistoryGathersAPageAndKeepsAHundred) {
  // A write to page 1 waits for page 0; together they make one entry.
  SetWindowText(engine, scene, "MES", 1, "one");
  EXPECT_TRUE(engine.history.texts.empty());
  SetWindowText(engine, scene, "MES", 0, TAG "<n>two");
  ASSERT_EQ(engine.history.texts.size(), 1u);
  EXPECT_EQ(engine.history.texts[0], "one<n>two<n>");
  EXPECT_EQ(engine.history.voices[0], TAG);

  for (int i = 1; i <= 100; ++i) SetWindowText(engine, scene, "MES", 0, "line " + std::to_string(i));
  ASSERT_EQ(engine.history.texts.size(), 100u);
  EXPECT_EQ(engine.history.voices.size(), 100u);
  EXPECT_EQ(engine.history.texts.front(), "line 1<n>");
  EXPECT_EQ(engine.history.texts.back(), "line 100<n>");

  // With the add flag off nothing is recorded and nothing waits.
  engine.history.add = false;
  SetWindowText(engine, scene, "MES", 1, "kept out");
  SetWindowText(engine, scene, "MES", 0, "kept out");
  EXPECT_EQ(engine.history.texts.back(), "line 100<n>");
  EXPECT_TRUE(engine.history.pending.empty());
  EXPECT_EQ(TextOf("MES", 0), "kept out");
}

TEST_F(MessageWindowTest, MissingWindowChangesNothing) {
  EXPECT_EQ(SetWindowText(engine, scene, "MES", 2, TAG "<n>lost"), 0);
  EXPECT_EQ(SetWindowText(engine, scene, "BTN", 0, "lost"), 0);
  EXPECT_TRUE(voices.empty());
  EXPECT_TRUE(engine.history.texts.empty());
  EXPECT_TRUE(engine.history.pending.empty());
}

TEST_F(MessageWindowTest, ScriptFunctionWritesThroughTheScene) {
  lua_State* L = NewScriptLuaState();
  ASSERT_NE(L, nullptr);
  RegisterScriptFunctions(L);
  // The engine's threads live in the script state: it goes first.
  auto lineEngine = std::make_unique<C_EventMain>();
  ASSERT_EQ(lineEngine->Init(L), 0);
  C_EventMain* saved = g_EventMain;
  g_EventMain = lineEngine.get();
  lineEngine->SetScene(&scene);
  lineEngine->flags.SetFlagNum("T_x", 12);
  // Only the last three arguments count.
  ASSERT_EQ(luaL_dostring(L, "r = ScSetTextWindow('junk', 'MES', 1, '<%dT_x>')"), 0) << lua_tostring(L, -1);
  lua_getglobal(L, "r");
  EXPECT_EQ(lua_tonumber(L, -1), 0);
  lua_pop(L, 1);
  EXPECT_EQ(TextOf("MES", 1), ToFullWidth("12"));
  // Over-long texts are cut to the 1999 bytes the text buffer holds.
  ASSERT_EQ(luaL_dostring(L, "ScSetTextWindow('PLN', 0, string.rep('a', 2500))"), 0);
  EXPECT_EQ(TextOf("PLN", 0).size(), 1999u);
  // The script's own set-up reaches the registry too.
  ASSERT_EQ(luaL_dostring(L, "r = ScSetWindow('BTN', 2, '', 10, 10, 0, 0, 0, 1)"), 0) << lua_tostring(L, -1);
  EXPECT_EQ(scene.windows.btnList.size(), 3u);
  lineEngine->SetScene(nullptr);
  g_EventMain = saved;
  lineEngine.reset();
  lua_close(L);
}

}  // namespace
