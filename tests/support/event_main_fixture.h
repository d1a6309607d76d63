// A whole engine on a script state, run in a temporary game folder with a fake scene and
// a small command dispatcher of its own (enough commands to drive the flow structures).
#pragma once
#include <optional>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/package_index.h"
#include "platform/debug_out.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "core/lua_state.h"
#include "script/script_functions.h"
#include "support/debug_capture.h"
#include "support/temp_dir.h"

struct FakeScene : EventSceneHooks {
  SceneEventFields fields;
  int checkpoints = 0;
  int endMenuCalls = 0;
  int messageSpeedApplied = 0;
  bool saveUpdate = true;
  bool saveAtNextReturn = false;
  bool menuOpen = false;
  bool battle = false;
  int plainPictures = 0;
  std::vector<std::pair<int, std::string>> pictureChanges;
  std::vector<std::string> texts;  // "TYPE page: text"
  int keyDown = 0;

  SceneEventFields& EventFields() override { return fields; }
  void UpdateCheckpoint() override { ++checkpoints; }
  void SetSaveUpdate(bool on) override { saveUpdate = on; }
  bool SaveUpdateAtNextReturn() const override { return saveAtNextReturn; }
  void ClearSaveUpdateAtNextReturn() override { saveAtNextReturn = false; }
  bool MenuCallOpen() const override { return menuOpen; }
  void EndMenuEvent() override {
    ++endMenuCalls;
    menuOpen = false;
  }
  bool IsBattleScene() const override { return battle; }
  void ApplyMessageSpeed() override { ++messageSpeedApplied; }
  int PlainPictureCount() const override { return plainPictures; }
  void ChangePlainPicture(int index, const std::string& picture) override { pictureChanges.push_back({index, picture}); }
  bool IsKeyDown(int key) const override { return key == keyDown; }
  // The engine tests run no windows: an empty window set, and the scene's other
  // operations record nothing.
  SceneWindowSet windows{nullptr};
  SceneWindowSet& Windows() override { return windows; }
  void PlayVoice(const std::string&) override {}
  void RequestNextScene(int) override {}
  void QueueMessage(const std::string&) override {}
  void SetSaveUpdateAtNextReturn() override { saveAtNextReturn = true; }
  void SetRightClickEvent(const std::string&, const std::string&, bool) override {}
  void ClearRightClickEvent() override {}
  void FadeOutAllLayers() override {}
  void ToggleMessageShown() override {}
  void LeaveFullScreen() override {}
  void SetTextWindow(const std::string& type, int page, const std::string& text) override {
    texts.push_back(type + " " + std::to_string(page) + ": " + text);
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("orvanta_engine");
    ASSERT_FALSE(folder_->path().empty());
    ResetPackageIndexes();
    Write("eventProg.lua", "g_loads = (g_loads or 0) + 1\n");
    Write("globalData.lua", "g_global_data = 1\n");
    Write("scriptSettings.lua", "g_EventCG_List = { '/////', 'ev01a', 'ev01b', '/////', 'ev02a' }\n");
    savedFrameMs_ = g_FrameMs;
    g_FrameMs = 16;
    debugCapture_.emplace(debug);

    L = NewScriptLuaState();
    ASSERT_NE(L, nullptr);
    RegisterScriptFunctions(L);
    engine = std::make_unique<C_EventMain>();
    ASSERT_EQ(engine->Init(L), 0);
    g_EventMain = engine.get();
    engine->SetCommandHandler([this](const std::string& line) { return Command(line); });
  }

  void TearDown() override {
    engine.reset();
    lua_close(L);
    debugCapture_.reset();
    g_FrameMs = savedFrameMs_;
    folder_.reset();
  }

  // The test's dispatcher: "@[If true]", "@[If false]", "@[ElseIf true|false]", "@[Else]",
  // "@[Endif]", "@[Return]", "@[Wait]" (100 ms), "@[WaitClick]", "@[Probe]" (records the
  // If depth and the current line); everything else is unknown.
  bool Command(const std::string& line) {
    commands.push_back(line);
    auto cond = [this](bool v) {
      return [this, v] {
        ++conditionsEvaluated;
        return v;
      };
    };
    if (line == "@[If true]") engine->IfCommand(cond(true));
    else if (line == "@[If false]") engine->IfCommand(cond(false));
    else if (line == "@[ElseIf true]") engine->ElseIfCommand(cond(true));
    else if (line == "@[ElseIf false]") engine->ElseIfCommand(cond(false));
    else if (line == "@[Else]") engine->ElseCommand();
    else if (line == "@[Endif]") engine->EndifCommand();
    else if (line == "@[Return]") engine->ReturnFromCall();
    else if (line == "@[Wait]") engine->SetTimeWait(100);
    else if (line == "@[WaitClick]") engine->BeginClickWait();
    else if (line == "@[Probe]") probes.push_back({engine->ifStack.depth, engine->currentLine});
    else return false;
    return true;
  }

  void Write(const std::string& name, const std::string& text) {
    std::filesystem::path p = name;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(name, std::ios::binary) << text;
  }
  // Lines joined with "\n", each one ending with it (a last line without one is lost).
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    Write(name, text);
  }

  std::string Global(const char* name) {
    lua_getglobal(L, name);
    std::string v = lua_isnil(L, -1)       ? "nil"
                    : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                           : lua_tostring(L, -1);
    lua_pop(L, 1);
    return v;
  }

  // As the scene's jump to an event does it: waits cleared, started, stepped at once.
  int Start(const std::string& file, const std::string& label = "") {
    engine->ClearWaits();
    engine->StartEvent(file, label, &scene);
    return engine->Update();
  }

  lua_State* L = nullptr;
  std::unique_ptr<C_EventMain> engine;
  FakeScene scene;
  std::string debug;
  std::optional<testsupport::DebugCapture> debugCapture_;
  std::vector<std::string> commands;
  std::vector<std::pair<int, int>> probes;
  int conditionsEvaluated = 0;

 private:
  std::optional<testsupport::ScratchFolder> folder_;
  int savedFrameMs_ = 0;
};
