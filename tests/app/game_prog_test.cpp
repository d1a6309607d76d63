// The application object: Init, the scene switch and the per-frame order.
#include <lua.hpp>

#include <chrono>
#include <thread>


#include "script/event_main.h"
#include "app/scene_title.h"
#include "app/startup.h"
#include "support/game_prog_fixture.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"

namespace {

using gptest::GameProgTest;

// A scene that writes what happens to it into a shared log.
class RecordingScene : public C_BaseScene {
 public:
  RecordingScene(int kind, std::vector<std::string>* log) : C_BaseScene(kind), log_(log) {
    Log("new");
    // A battle is built while the loading screen shows.
    loadingAtConstruction = g_LoadingRunning.load();
  }
  ~RecordingScene() override { Log("delete"); }
  void ApplyEquipment() override { Log("equip"); }
  void Init() override {
    Log("init");
    // As a scene that starts its first event: the engine runs on this scene.
    if (g_EventMain) g_EventMain->SetScene(this);
    if (Kind() == kSceneGame) {
      // Long enough for the loading thread to draw.
      int before = g_LoadingPasses.load();
      for (int i = 0; i < 2000 && g_LoadingPasses.load() < before + 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      loadingPassesDuringInit = g_LoadingPasses.load() - before;
    }
  }
  void Finish() override { Log("finish"); }
  int Update(const PadInput& in) override {
    lastInput = in;
    frameFactorAtUpdate = g_FrameFactor;
    ++updates;
    return C_BaseScene::Update(in);
  }
  gpu::Result Render() override {
    ++renders;
    return C_BaseScene::Render();
  }
  void ReleaseDeviceObjects() override {
    Log("release");
    C_BaseScene::ReleaseDeviceObjects();
  }
  gpu::Result RestoreDeviceObjects() override {
    Log("restore");
    return C_BaseScene::RestoreDeviceObjects();
  }
  void SetRenderStates() override {
    Log("states");
    C_BaseScene::SetRenderStates();
  }

  uint8_t loadingAtConstruction = 0;
  int loadingPassesDuringInit = 0;
  float frameFactorAtUpdate = 0;
  int updates = 0, renders = 0;
  PadInput lastInput;

 private:
  void Log(const char* what) { log_->push_back(std::string(what) + " " + std::to_string(Kind())); }
  std::vector<std::string>* log_;
};

class SceneSwitchTest : public GameProgTest {
 protected:
  void SetUp() override {
    GameProgTest::SetUp();
    SetSceneFactory([this](int kind) { return new RecordingScene(kind, &log_); });
  }
  RecordingScene* Scene() { return static_cast<RecordingScene*>(g_CurrentScene); }
  std::vector<std::string> log_;
};

TEST_F(SceneSwitchTest, InitCreatesTheSharedObjectsAndStartsTheTitle) {
  ASSERT_TRUE(Start());
  EXPECT_NE(g_LuaDataState, nullptr);
  EXPECT_NE(g_LuaScriptState, nullptr);
  EXPECT_NE(g_EventMain, nullptr);
  EXPECT_NE(g_TextureFact, nullptr);
  ASSERT_NE(g_Sprite, nullptr);
  EXPECT_NE(g_WhiteTexture, nullptr);
  // Pictures this folder lacks leave their globals empty without stopping the game.
  EXPECT_EQ(g_CharaShadowTexture, nullptr);
  EXPECT_EQ(g_EffectAtlasTexture, nullptr);
  ASSERT_NE(g_FadeLayer, nullptr);
  EXPECT_EQ(g_FadeLayer->Front()->enabled, 1);
  EXPECT_EQ(g_FadeLayer->Front()->width, 16);
  EXPECT_EQ(g_GameProg->CurrentKind(), kSceneTitle);
  EXPECT_EQ(g_GameProg->NextKind(), -1);
  EXPECT_EQ((std::vector<std::string>{"new 1", "equip 1", "init 1"}), log_);
  // The white picture is held by the shared global and by the fade layer.
  EXPECT_EQ(g_TextureFact->RefCount("white.bmp"), 2);
}

TEST_F(SceneSwitchTest, ScriptStateCannotReachFilesOrPrograms) {
  ASSERT_TRUE(Start());
  for (lua_State* L : {g_LuaScriptState, g_LuaDataState}) {
    for (const char* name : {"io", "package", "dofile", "loadfile", "require"}) {
      lua_getglobal(L, name);
      EXPECT_TRUE(lua_isnil(L, -1)) << name;
      lua_pop(L, 1);
    }
  }
  // The scripts keep the clock and the calendar of os, and nothing that runs programs.
  ASSERT_EQ(luaL_dostring(g_LuaScriptState, "return os.execute == nil and os.remove == nil and os.time() > 0"), 0);
  EXPECT_TRUE(lua_toboolean(g_LuaScriptState, -1));
  lua_pop(g_LuaScriptState, 1);
}

TEST_F(SceneSwitchTest, OldSceneFinishesBeforeTheNewOneIsBuiltAndTheFrameFactorRestarts) {
  ASSERT_TRUE(Start());
  log_.clear();
  Scene()->requestedNextScene = kSceneSandBox;
  Frame(40);  // the title asks for the switch in this frame
  EXPECT_EQ(g_GameProg->CurrentKind(), kSceneTitle);
  EXPECT_EQ(g_GameProg->NextKind(), kSceneSandBox);
  Frame(40);  // and the switch happens at the start of the next one
  EXPECT_EQ(g_GameProg->CurrentKind(), kSceneSandBox);
  EXPECT_EQ((std::vector<std::string>{"finish 1", "delete 1", "new 0", "equip 0", "init 0"}), log_);
  // The first update of the new scene sees a frame factor of 1 whatever the last frame took.
  EXPECT_FLOAT_EQ(Scene()->frameFactorAtUpdate, 1.0f);
  EXPECT_EQ(g_FrameMarkMs, clockMs_);
}

TEST_F(SceneSwitchTest, BattleIsBuiltWhileTheLoadingScreenRunsAndTheThreadEndsFirst) {
  ASSERT_TRUE(Start());
  Scene()->requestedNextScene = kSceneGame;
  Frame();
  Frame();
  ASSERT_EQ(g_GameProg->CurrentKind(), kSceneGame);
  EXPECT_EQ(Scene()->loadingAtConstruction, 1);
  EXPECT_GE(Scene()->loadingPassesDuringInit, 3);
  EXPECT_EQ(g_LoadingRunning.load(), 0);
  // Joined: nothing draws on the loading device any more.
  int passes = g_LoadingPasses.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(g_LoadingPasses.load(), passes);
}

TEST_F(SceneSwitchTest, HistoryStateIsSavedOnlyFromAdventureToBattleAndBack) {
  ASSERT_TRUE(Start());
  // Each scene sets the history-add flag and its save-update flag as its scripts would;
  // after each switch the new scene and the engine show what was carried over. Only an
  // adventure-to-battle switch remembers, and only the way back puts the values back.
  struct Step {
    int to;
    bool add;            // what the scene being left has set
    uint8_t saveUpdate;
    bool addAfter;       // seen in the new scene
    uint8_t saveUpdateAfter;
  } steps[] = {
      {kSceneGame, true, 1, true, 0},       // 1 -> 2 remembers nothing
      {kSceneSandBox, false, 1, false, 0},  // 2 -> 0 has nothing to put back
      {kSceneGame, true, 1, true, 0},       // 0 -> 2 remembers add on, save-update 1
      {kSceneSandBox, false, 0, true, 1},   // 2 -> 0 puts them back
      {kSceneViewer, false, 1, false, 0},   // 0 -> 3 neither
  };
  for (const Step& s : steps) {
    int from = g_GameProg->CurrentKind();
    g_EventMain->history.add = s.add;
    Scene()->saveUpdate = s.saveUpdate;
    Scene()->requestedNextScene = s.to;
    Frame();
    Frame();
    ASSERT_EQ(g_GameProg->CurrentKind(), s.to);
    EXPECT_EQ(g_EventMain->history.add, s.addAfter) << from << "->" << s.to;
    EXPECT_EQ(Scene()->saveUpdate, s.saveUpdateAfter) << from << "->" << s.to;
  }
}

TEST_F(SceneSwitchTest, UnknownKindEndsTheGameInOrder) {
  ASSERT_TRUE(Start());
  // In a child process: the ended main loop must not outlive the case.
  EXPECT_EXIT(
      {
        Scene()->requestedNextScene = 7;
        SetSceneFactory([](int kind) { return kind == 7 ? nullptr : new C_SceneTitle(); });
        Frame();
        Frame();
        Frame();  // what is left of the frame runs without a scene
        std::_Exit(g_CurrentScene == nullptr && QuitPosted() ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST_F(SceneSwitchTest, LostDeviceKeepsTheSwitchPendingAndTheSceneStill) {
  ASSERT_TRUE(Start());
  Scene()->requestedNextScene = kSceneSandBox;
  Frame();
  ASSERT_EQ(g_GameProg->NextKind(), kSceneSandBox);
  RecordingScene* title = Scene();
  int updates = title->updates, renders = title->renders;
  g_Device->SimulateDeviceLoss(4);
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_EQ(g_CurrentScene, title);
  EXPECT_EQ(g_GameProg->NextKind(), kSceneSandBox);
  EXPECT_EQ(title->updates, updates);
  EXPECT_EQ(title->renders, renders);
  for (int i = 0; i < 4 && g_Device->GetSimulatedLoss() != gpu::SimulatedLoss::None; ++i) Frame();
  ASSERT_EQ(g_Device->GetSimulatedLoss(), gpu::SimulatedLoss::None);
  Frame();
  EXPECT_EQ(g_GameProg->CurrentKind(), kSceneSandBox);
}

TEST_F(SceneSwitchTest, InputReachesTheSceneOnlyWhileTheWindowIsActive) {
  ASSERT_TRUE(Start());
  win::TranslateEvent(win::KeyEvent("Up", true));
  win::TranslateEvent(win::KeyEvent("Right", true));
  Frame();
  EXPECT_EQ(Scene()->lastInput.axis1Y, -23169);
  EXPECT_EQ(Scene()->lastInput.axis1X, 23169);
  win::SetActive(false);
  Frame();
  EXPECT_EQ(Scene()->lastInput.axis1Y, 0);
  EXPECT_EQ(Scene()->lastInput.axis1X, 0);
}

TEST_F(SceneSwitchTest, OneFrameInputIsClearedAfterTheUpdate) {
  ASSERT_TRUE(Start());
  g_MouseEvents = 3;
  g_WheelSteps = 2;
  g_KeyTriggers[kKeyEnter] = 1;
  g_LeftDoubleClick = 1;
  Frame();
  EXPECT_EQ(g_MouseEvents, 0u);
  EXPECT_EQ(g_WheelSteps, 0);
  EXPECT_EQ(g_KeyTriggers[kKeyEnter], 0);
  EXPECT_EQ(g_LeftDoubleClick, 0);
}

TEST_F(SceneSwitchTest, ShutdownFinishesTheSceneAndGivesEveryPictureBack) {
  ASSERT_TRUE(Start());
  log_.clear();
  delete g_GameProg;
  g_GameProg = nullptr;
  EXPECT_EQ((std::vector<std::string>{"finish 1", "delete 1"}), log_);
  EXPECT_EQ(g_Device, nullptr);
  EXPECT_EQ(g_LoadingDevice, nullptr);
  EXPECT_EQ(g_TextureFact, nullptr);
  EXPECT_EQ(g_Sprite, nullptr);
  EXPECT_EQ(g_FadeLayer, nullptr);
  EXPECT_EQ(g_Shared2DTarget, nullptr);
  EXPECT_EQ(g_QuadVertexBuffer, nullptr);
}

}  // namespace
