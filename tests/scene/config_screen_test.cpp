// The configuration screen in a scene, opened and closed by its commands and played by
// the scene's input step: a dragged slider is in its "S_" variable in the same frame,
// the check pairs and voice sliders reach the scene's settings, the message window's
// speed follows only when the screen closes, and only the configuration screen's close
// writes the system data.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "commands/control_commands.h"
#include "commands/flag_reader.h"
#include "core/globals.h"
#include "gfx2d/check_button_layer.h"
#include "gfx2d/layer_fixture.h"
#include "gfx2d/slide_layer.h"
#include "save/system_data.h"
#include "platform/window.h"
#include "scene/base_scene.h"
#include "script/event_main.h"
#include "script/window_registry.h"

namespace {

class ConfigScreenTest : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_FrameMs = 17;
    g_LeftButtonHeld = 0;
    g_MouseOnControl = 0;
    g_FullScreenAllowed = 1;
    win::ResetInputState();
    win::SetActive(true);
    for (const char* name : {"bg_2dconf.png", "bg_base_left.png", "bg_base_right.png", "checkBtn2.png",
                             "slide_switch.png", "slide_switch2.png", "btn_sep2_btlconf_back.png",
                             "slide_btn_sep2_left.png", "slide_btn_sep2_right.png", "white.bmp"})
      WritePicture(name, 32, 32, 0xFF808080);
    savedEngine_ = g_EventMain;
    g_EventMain = &engine;
    scene = std::make_unique<C_BaseScene>(kSceneSandBox);
    engine.SetScene(scene.get());
    auto& f = engine.flags;
    f.SetSystemFlagNum("S_MessageSpeed", 30);
    f.SetSystemFlagNum("S_MessageAutoSpeed", 50);
    f.SetSystemFlagNum("S_Volume_BGM", 100);
    f.SetSystemFlagNum("S_Volume_SE", 100);
    for (int c = 0; c < 12; ++c) f.SetSystemFlagNum("S_Volume_Voice_" + std::to_string(c), 100);
    f.SetSystemFlagStr("S_IsShake", "t");
    f.SetSystemFlagStr("S_IsSkipOnlyAlready", "t");
    SetupWindow(scene->windows, "MES", 0, "", 1100, 200, 0, 230, false, true);
  }
  void TearDown() override {
    engine.SetScene(nullptr);
    scene.reset();
    g_EventMain = savedEngine_;
    g_LeftButtonHeld = 0;
    win::ResetInputState();
    LayerTest::TearDown();
  }
  bool Run(const std::string& line) {
    CommandTokens t = SplitCommandLine(line);
    CommandContext context{&engine, &reader};
    CommandHandler h = BindCommandNamed(ControlCommandRows(), t[0], context);
    EXPECT_TRUE(h) << t[0];
    return h ? h(t) : false;
  }
  // One frame of the scene's input step with this frame's mouse.
  void Frame(uint32_t mouse, int x, int y, bool held) {
    g_MouseX = x;
    g_MouseY = y;
    g_MouseEvents = mouse;
    g_LeftButtonHeld = held ? 1 : 0;
    const PadInput none;
    scene->UpdateUI(&none);
    g_MouseEvents = 0;
  }
  // The fades under way run out: the first frame starts them, the second ends them.
  void Settle() {
    for (int i = 0; i < 2; ++i) {
      g_NowMs += 500;
      Frame(0, 0, -400, false);
    }
  }
  C_MultiWindowSet* Panel() { return scene->windows.firstPanel; }
  double Num(const std::string& name) { return engine.GetFlagNum(name); }

  C_EventMain engine;
  ScriptFlagsReader reader{engine.flags};
  std::unique_ptr<C_BaseScene> scene;
  C_EventMain* savedEngine_ = nullptr;
};

TEST_F(ConfigScreenTest, ADraggedMessageSpeedSliderIsInItsVariableInThatFrame) {
  ASSERT_TRUE(Run("@[DispConfig]"));
  Settle();
  ASSERT_EQ(Panel()->panelId, kPanelConfig);
  C_SlideLayer* s = Panel()->SliderAt(0);
  ASSERT_EQ(s->value, 30);
  const float speedBefore = scene->FindWindow("MES", 0)->secondsPerChar;
  int32_t knob[4];
  s->KnobRect(knob);
  const int kx = (knob[0] + knob[2]) / 2, ky = (knob[1] + knob[3]) / 2;
  Frame(kLeftDownBit, kx, ky, true);
  for (int dx : {30, 80, 160}) {
    Frame(0, kx + dx, ky, true);
    EXPECT_GT(s->value, 30);
    EXPECT_EQ(Num("S_MessageSpeed"), s->value) << dx;
    EXPECT_EQ(scene->messageSpeed, static_cast<float>(s->value));
  }
  Frame(kLeftUpBit, kx + 160, ky, false);
  // The typing speed changes only when the screen closes.
  EXPECT_EQ(scene->FindWindow("MES", 0)->secondsPerChar, speedBefore);
  // A second DispConfig while the screen is open is ignored: the drag is kept.
  const int dragged = s->value;
  ASSERT_TRUE(Run("@[DispConfig]"));
  EXPECT_EQ(Panel()->SliderAt(0)->value, dragged);
  ASSERT_TRUE(Run("@[HideConfig]"));
  EXPECT_NE(scene->FindWindow("MES", 0)->secondsPerChar, speedBefore);
  Settle();
  EXPECT_EQ(Panel()->opened, 0);
}

TEST_F(ConfigScreenTest, PairsAndVoiceSlidersReachTheScenesSettings) {
  ASSERT_TRUE(Run("@[DispConfig]"));
  Settle();
  auto click = [this](C_WindowLayer* w) {
    const int x = static_cast<int>(w->Front()->x), y = static_cast<int>(w->Front()->y);
    Frame(kLeftDownBit, x, y, true);
    Frame(kLeftUpBit, x, y, false);
  };
  click(Panel()->CheckAt(7));  // shaking off
  EXPECT_EQ(engine.GetFlagStr("S_IsShake"), "f");
  EXPECT_EQ(scene->shake, 0);
  click(Panel()->CheckAt(3));  // skip only read text off, then on again
  EXPECT_EQ(engine.GetFlagStr("S_IsSkipOnlyAlready"), "f");
  click(Panel()->CheckAt(2));
  EXPECT_EQ(engine.GetFlagStr("S_IsSkipOnlyAlready"), "t");
  EXPECT_EQ(scene->skipOnlyAlready, 1);
  // The second voice slider is channel 11; its down arrow is button 11.
  click(Panel()->ButtonAt(11));
  EXPECT_EQ(Panel()->SliderAt(5)->value, 90);
  EXPECT_EQ(Num("S_Volume_Voice_11"), 90);
  EXPECT_EQ(Num("S_Volume_Voice_1"), 100);
  ASSERT_TRUE(Run("@[HideConfig]"));
  Settle();
  // Opened again, the screen shows the settings as they were left.
  ASSERT_TRUE(Run("@[DispConfig]"));
  Settle();
  EXPECT_EQ(Panel()->SliderAt(5)->value, 90);
  EXPECT_EQ(Panel()->CheckAt(6)->checked, 0);
  EXPECT_EQ(Panel()->CheckAt(7)->checked, 1);
  EXPECT_EQ(Panel()->CheckAt(2)->checked, 1);
}

TEST_F(ConfigScreenTest, ClosingWritesTheSystemDataOnceAndTheKeyHelpNever) {
  std::filesystem::create_directory(g_SaveFolder);
  const std::filesystem::path file = SystemDataPath();
  ASSERT_TRUE(Run("@[DispConfig]"));
  Settle();
  EXPECT_FALSE(std::filesystem::exists(file));  // opening writes nothing, nor do the frames
  const auto [x, y] = std::make_pair(static_cast<int>(Panel()->CheckAt(7)->Front()->x),
                                     static_cast<int>(Panel()->CheckAt(7)->Front()->y));
  Frame(kLeftDownBit, x, y, true);
  Frame(kLeftUpBit, x, y, false);
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(Run("@[HideConfig]"));
  ASSERT_TRUE(std::filesystem::exists(file));
  // Read back, the file holds the setting as the screen left it.
  engine.flags.SetSystemFlagStr("S_IsShake", "t");
  ASSERT_TRUE(ReadSystemData());
  EXPECT_EQ(engine.GetFlagStr("S_IsShake"), "f");
  // Closing again while it fades, the fade's frames and the key help write nothing more.
  std::filesystem::remove(file);
  ASSERT_TRUE(Run("@[HideConfig]"));
  Settle();
  ASSERT_TRUE(Run("@[DispHelp]"));
  Settle();
  ASSERT_TRUE(Run("@[HideConfig]"));
  Settle();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ConfigScreenTest, TheKeyHelpOpensOverNothingElseAndHideConfigClosesIt) {
  ASSERT_TRUE(Run("@[DispHelp]"));
  Settle();
  EXPECT_EQ(Panel()->panelId, kPanelHelp);
  // The configuration screen waits until the help has gone.
  ASSERT_TRUE(Run("@[DispConfig]"));
  EXPECT_EQ(Panel()->panelId, kPanelHelp);
  ASSERT_TRUE(Run("@[HideConfig]"));
  Settle();
  EXPECT_EQ(Panel()->opened, 0);
  ASSERT_TRUE(Run("@[DispConfig]"));
  EXPECT_EQ(Panel()->panelId, kPanelConfig);
}

}  // namespace
