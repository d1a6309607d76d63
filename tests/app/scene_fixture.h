// The started game on the null device, with small event files of the test's own and the
// title or the adventure as the current scene. Every global a scene's start or frame
// changes is put back afterwards.
#pragma once
#include <lua.hpp>

#include <cstring>
#include <string>
#include <vector>


#include "core/globals.h"
#include "app/scene_sand_box.h"
#include "app/scene_title.h"
#include "audio/sound_player.h"
#include "support/game_prog_fixture.h"
#include "script/event_main.h"

namespace scenetest {

class SceneTest : public gptest::GameProgTest {
 protected:
  void SetUp() override {
    GameProgTest::SetUp();
    savedLoaded_ = g_ScriptSettingsLoaded;
    // The adventure's start calls one of these; both come straight back.
    WriteLines("eventMacro.evt", {"*lbl_DispStatus", "g_status = 'shown'", "ScReturn()", "*lbl_HideStatus",
                                  "g_status = 'hidden'", "ScReturn()"});
  }
  void TearDown() override {
    GameProgTest::TearDown();
    // A test's own sound player went with the game; the next test may make one again.
    g_SoundPlayerInstances = 0;
    g_ScriptSettingsLoaded = savedLoaded_;
    g_LeftDoubleClickEnabled = 1;
    g_MovieFrameReady = 1;
    g_TitleMoviePlaying = g_SandBoxMoviePlaying = 0;
    std::memset(g_PendingEventFile, 0, sizeof g_PendingEventFile);
    std::memset(g_PendingEventLabel, 0, sizeof g_PendingEventLabel);
    g_MouseEvents = 0;
    for (uint8_t& t : g_KeyTriggers) t = 0;
  }

  void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    gptest::WriteText(dir_ / name, text);
  }

  // The game started with the title of a later start of the run (no first script).
  void StartGame() {
    g_ScriptSettingsLoaded = 1;
    ASSERT_TRUE(Start());
  }

  // The scene switch to a kind, at once, as the next frame would make it.
  C_BaseScene* SwitchTo(int kind) {
    g_GameProg->SetNextKind(kind);
    g_GameProg->ChangeScene();
    return g_CurrentScene;
  }

  // A global of the script state as text ("nil" when unset).
  std::string Global(const char* name) {
    lua_State* L = g_LuaScriptState;
    lua_getglobal(L, name);
    std::string v = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return v;
  }
  void ClearGlobal(const char* name) {
    lua_pushnil(g_LuaScriptState);
    lua_setglobal(g_LuaScriptState, name);
  }

 private:
  uint8_t savedLoaded_ = 0;
};

}  // namespace scenetest
