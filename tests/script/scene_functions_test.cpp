// The script functions that reach the scene: the next-scene request, messages to the
// scene, web addresses (with the leaving of full screen) and the history view, called
// from Lua text in a script state with every script function registered.
#include <optional>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "core/render_device.h"
#include "core/globals.h"
#include "platform/debug_out.h"
#include "platform/url_launcher.h"
#include "script/event_main.h"
#include "core/lua_state.h"
#include "script/script_functions.h"
#include "script/window_registry.h"
#include "support/debug_capture.h"

namespace {

class SceneFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debugCapture_.emplace(debug);
    sys::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    savedMode_ = g_WindowMode;
    savedRequest_ = g_WindowModeRequest;
    savedAllowed_ = g_FullScreenAllowed;
    L = NewScriptLuaState();
    ASSERT_NE(L, nullptr);
    RegisterScriptFunctions(L);
    g_EventMain = &engine;
    engine.SetScene(&scene);
  }
  void TearDown() override {
    engine.SetScene(nullptr);
    g_EventMain = nullptr;
    lua_close(L);
    g_WindowMode = savedMode_;
    g_WindowModeRequest = savedRequest_;
    g_FullScreenAllowed = savedAllowed_;
    sys::SetUrlOpener(nullptr);
    debugCapture_.reset();
  }

  // Runs the text as a chunk; its first result as text ("nil" for none), or the error.
  std::string Lua(const std::string& text) {
    if (LoadLuaText(L, text.data(), text.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
      std::string e = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + e;
    }
    std::string r = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return r;
  }

  lua_State* L = nullptr;
  C_EventMain engine;
  C_BaseScene scene;
  std::vector<std::string> opened;
  std::string debug;
  std::optional<testsupport::DebugCapture> debugCapture_;

 private:
  uint8_t savedMode_ = 1, savedRequest_ = 0, savedAllowed_ = 1;
};

TEST_F(SceneFunctionsTest, NextSceneByName) {
  struct Case {
    const char* call;
    int requested;
  } cases[] = {
      {"ScSetNextScene('SCENE_GAME')", 2},
      {"ScSetNextScene('SCENE_TITLE')", 1},
      {"ScSetNextScene('SCENE_SANDBOX')", 0},
      {"ScSetNextScene('SCENE_NONE')", -1},
      // Small letters or a trailing blank name no scene and cancel the request.
      {"ScSetNextScene('scene_game')", -1},
      {"ScSetNextScene('SCENE_GAME ')", -1},
      {"ScSetNextScene('SCENE_VIEWER')", -1},
      // Read from the last argument.
      {"ScSetNextScene('x', 'SCENE_TITLE')", 1},
  };
  for (const Case& c : cases) {
    scene.requestedNextScene = 2;
    EXPECT_EQ(Lua("return " + std::string(c.call)), "0") << c.call;
    EXPECT_EQ(scene.requestedNextScene, c.requested) << c.call;
  }
  EXPECT_NE(Lua("ScSetNextScene()").find("error"), std::string::npos);
}

TEST_F(SceneFunctionsTest, MessagesReturnTheirTextAndQueueForTheScene) {
  EXPECT_EQ(Lua("return ScSendMessage('WAIT')"), "WAIT");
  EXPECT_EQ(Lua("return ScSendMessage('x', 'END_BATTLE')"), "END_BATTLE");
  EXPECT_EQ(Lua("return ScSendMessage(12)"), "12");
  EXPECT_EQ(scene.messageQueue, (std::vector<std::string>{"WAIT", "END_BATTLE", "12"}));
  EXPECT_NE(Lua("ScSendMessage()").find("error"), std::string::npos);
}

TEST_F(SceneFunctionsTest, WebAddressesLeaveFullScreenAndOpenOnlyWithAScene) {
  struct Case {
    const char* url;
    bool withScene;
    bool opens;
  } cases[] = {
      {"https://example.com/", true, true},
      {"file:///etc/passwd", true, false},
      {"  http://x", true, false},
      {"https://example.com/", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    g_WindowMode = 0;
    g_WindowModeRequest = 0;
    engine.SetScene(c.withScene ? &scene : nullptr);
    EXPECT_EQ(Lua(std::string("return ScJumpURL('") + c.url + "')"), c.url);
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    EXPECT_EQ(g_WindowMode, c.opens ? 1 : 0);
    EXPECT_EQ(g_WindowModeRequest, c.opens ? 1 : 0);
  }
  // Windowed already: nothing to switch.
  engine.SetScene(&scene);
  g_WindowMode = 1;
  g_WindowModeRequest = 0;
  Lua("ScJumpURL('http://example.com')");
  EXPECT_EQ(g_WindowModeRequest, 0);
  // Where full screen is not allowed the game stays a window, asked or not.
  g_FullScreenAllowed = 0;
  g_WindowMode = 0;
  Lua("ScJumpURL('http://example.com')");
  EXPECT_EQ(g_WindowMode, 1);
}

TEST_F(SceneFunctionsTest, HistoryViewOpensAndCloses) {
  SetupWindow(scene.windows, "HIST", 0, "", -1, -1, 0, 0, false, true);
  engine.history.texts = {"a", "b"};
  scene.eventFields.eventState = 0;
  EXPECT_EQ(Lua("return ScOpenHistory()"), "0");
  EXPECT_EQ(scene.eventFields.eventState, 1);
  EXPECT_EQ(scene.windows.history->rows[0]->text, "b");
  scene.windows.history->opened = 1;  // as the window's update sets it once faded in
  EXPECT_EQ(Lua("return ScCloseHistory()"), "0");
  EXPECT_EQ(scene.eventFields.eventState, 0);
  EXPECT_EQ(scene.windows.history->opened, 0);
  // A script that runs cannot open it.
  scene.eventFields.eventState = 2;
  Lua("ScOpenHistory()");
  EXPECT_EQ(scene.eventFields.eventState, 2);
}

}  // namespace
