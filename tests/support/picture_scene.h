// A scene with its pictures on the recording null device, in a temporary game folder, for
// the picture functions and commands: the engine runs its events on the scene, the picture
// commands are bound on the engine, the picture functions are registered in a script state,
// and pictures and mesh files are written into the folder.
#pragma once
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "commands/command_map.h"
#include "commands/flag_reader.h"
#include "commands/picture_commands.h"
#include "core/globals.h"
#include "core/lua_state.h"
#include "scene/base_scene.h"
#include "script/event_main.h"
#include "script/script_functions.h"
#include "support/texture_fixture.h"

namespace pictest {

// A text mesh file of one quad (the picture's larger side spans -1..1) showing picture.
inline std::string QuadSldt(const std::string& picture) {
  return "vertexCount = 4;\nindexCount = 6;\nshakeRate = 0.5f;\npicFileName = \"" + picture +
         "\";\nposition = {\n1f,-1f,0f,-1f,-1f,0f,-1f,1f,0f,1f,1f,0f,\n};\n"
         "index = {\n0,1,2,3,0,2,\n};\nuv = {\n1f,1f,0f,1f,0f,0f,1f,0f,\n};\n"
         "shakeWeights = {\n-1f,-1f,-1f,-1f,\n};\n";
}

class PictureSceneTest : public textest::TextureTest {
 protected:
  // Positions and sizes are stored times the layout scale: a scale other than 1 shows
  // where one is missing or doubled.
  static constexpr float kScale = 0.75f;

  void SetUp() override {
    TextureTest::SetUp();
    savedScale_ = g_LayoutScale;
    g_LayoutScale = kScale;
    scene = std::make_unique<C_BaseScene>();
    engine.SetScene(scene.get());
    g_EventMain = &engine;
    L = NewScriptLuaState();
    ASSERT_NE(L, nullptr);
    RegisterScriptFunctions(L);
  }
  void TearDown() override {
    lua_close(L);
    g_EventMain = nullptr;
    engine.SetScene(nullptr);
    scene.reset();
    g_LayoutScale = savedScale_;
    TextureTest::TearDown();
  }

  // One command line through the picture commands' rows; false when refused.
  bool Run(const std::string& line) {
    CommandTokens t = SplitCommandLine(line);
    if (t.empty()) return false;
    CommandContext context{&engine, &reader};
    CommandHandler h = BindCommandNamed(StandCharaCommandRows(), t[0], context);
    if (!h) h = BindCommandNamed(PlainPictureCommandRows(), t[0], context);
    EXPECT_TRUE(h) << t[0];
    return h ? h(t) : false;
  }
  // Runs the text as a chunk: "ok", or "error: ...".
  std::string Lua(const std::string& text) {
    if (luaL_loadbuffer(L, text.data(), text.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      std::string e = std::string("error: ") + lua_tostring(L, -1);
      lua_pop(L, 1);
      return e;
    }
    return "ok";
  }

  ScenePictureSet& Pictures() { return scene->pictures; }
  C_SolidCharaLayer& Slot(int n) { return Pictures().standChars[n]; }

  std::unique_ptr<C_BaseScene> scene;
  C_EventMain engine;
  ScriptFlagsReader reader{engine.flags};
  lua_State* L = nullptr;

 private:
  float savedScale_ = 1.0f;
};

}  // namespace pictest
