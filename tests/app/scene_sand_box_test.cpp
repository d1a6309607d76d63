// The adventure scene: its start (first script, the battle's pending event, the status
// display, the player's settings), the live volumes of the settings screen, the frame
// step's hand-back of skip and auto, and the movie's letter box.
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/scene_frame.h"
#include "audio/sound_player.h"
#include "gfx2d/base_chara_layer.h"
#include "platform/window.h"
#include "script/window_registry.h"
#include "scene_fixture.h"

namespace {

using scenetest::SceneTest;

TEST(MovieLetterBox, KeepsTheMovieShapeCentredInTheBackBuffer) {
  struct Case {
    int w, h;
    float left, top, width, height;
  };
  const Case cases[] = {
      {1280, 800, 0, 40, 1280, 720},    // taller screen: bars above and below
      {1024, 768, 0, 96, 1024, 576},    // narrower screen: the movie shrinks to the width
      {1280, 720, 0, 0, 1280, 720},     // the movie's own shape fills it
      {1920, 1080, 0, 0, 1920, 1080},   // the same shape, larger
      {1600, 720, 160, 0, 1280, 720},   // wider screen: bars left and right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    MovieRect r = MovieLetterBox(c.w, c.h);
    EXPECT_FLOAT_EQ(r.left, c.left);
    EXPECT_FLOAT_EQ(r.top, c.top);
    EXPECT_FLOAT_EQ(r.width, c.width);
    EXPECT_FLOAT_EQ(r.height, c.height);
  }
}

TEST(MovieLetterBox, QuadShowsTheTextureUpsideDown) {
  gpu::ScreenVertex v[6];
  BuildMovieQuad(MovieRect{0, 40, 1280, 720}, v);
  float minY = 1e9f, maxY = -1e9f;
  for (const gpu::ScreenVertex& p : v) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_FLOAT_EQ(minY, 40);
  EXPECT_FLOAT_EQ(maxY, 760);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const gpu::ScreenVertex& p = v[i];
    EXPECT_TRUE(p.x == 0 || p.x == 1280);
    EXPECT_EQ(p.u, p.x == 0 ? 0.0f : 1.0f);
    // The top edge takes the texture's last row.
    EXPECT_EQ(p.v, p.y == 40 ? 1.0f : 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(p.rhw, 1.0f);
    EXPECT_EQ(p.diffuse, 0xFFFFFFFFu);
  }
  // Two triangles that share the diagonal cover the whole box: each corner once or twice.
  auto corner = [&](float x, float y) {
    int n = 0;
    for (const gpu::ScreenVertex& p : v) n += p.x == x && p.y == y;
    return n;
  };
  EXPECT_EQ(corner(0, 40) + corner(1280, 760), 2);
  EXPECT_EQ(corner(1280, 40), 2);
  EXPECT_EQ(corner(0, 760), 2);
}

class SandBoxTest : public SceneTest {
 protected:
  C_SceneSandBox* Adventure() { return dynamic_cast<C_SceneSandBox*>(g_CurrentScene); }

  // The adventure built by the scene switch with an event picture (or without).
  C_SceneSandBox* SwitchToAdventure(bool withEventPicture) {
    SetSceneFactory([withEventPicture](int kind) -> C_BaseScene* {
      if (kind != kSceneSandBox) return new C_SceneTitle();
      auto* s = new C_SceneSandBox();
      if (withEventPicture) s->pictures.InitStandCharas(3);
      return s;
    });
    SwitchTo(kSceneSandBox);
    return Adventure();
  }
};

TEST_F(SandBoxTest, StartRunsTheFirstScriptThenThePendingEventAndEmptiesItsBuffers) {
  // The first script ends in its first step, so the pending event's own step runs lines.
  WriteLines("2dfirst.evt", {"g_log = 'first'"});
  WriteLines("result.evt", {"g_log = g_log .. ' from the top'", "*win", "g_log = g_log .. ' pending'",
                            "@[WaitClick]"});
  struct Case {
    const char* name;
    const char* file;
    const char* label;
    const char* log;
  };
  const Case cases[] = {
      {"no pending event", "", "", "first"},
      {"the battle's result, at its label", "result.evt", "*win", "first pending"},
  };
  StartGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearGlobal("g_log");
    // Bytes after the terminators too, which must not survive the start either.
    const bool pending = *c.file != '\0';
    std::memset(g_PendingEventFile, pending ? 'x' : 0, sizeof g_PendingEventFile);
    std::memset(g_PendingEventLabel, pending ? 'y' : 0, sizeof g_PendingEventLabel);
    std::strcpy(g_PendingEventFile, c.file);
    std::strcpy(g_PendingEventLabel, c.label);
    // The engine's own scene switch builds the adventure.
    SetSceneFactory(nullptr);
    SwitchTo(kSceneSandBox);
    ASSERT_NE(Adventure(), nullptr);
    // Each start ran its lines up to its first wait before the first frame.
    EXPECT_EQ(Global("g_log"), c.log);
    const char zeros[kPendingEventBytes] = {};
    EXPECT_EQ(std::memcmp(g_PendingEventFile, zeros, sizeof zeros), 0);
    EXPECT_EQ(std::memcmp(g_PendingEventLabel, zeros, sizeof zeros), 0);
    EXPECT_EQ(g_LeftDoubleClickEnabled, 0);
    SwitchTo(kSceneTitle);
  }
}

TEST_F(SandBoxTest, StartShowsTheStatusDisplayOnlyWhenItIsOnAndThereIsAnEventPicture) {
  WriteLines("2dfirst.evt", {"g_first = 1", "ScWait(100)", "g_after = 1", "@[WaitClick]"});
  struct Case {
    const char* name;
    double isDisp;
    bool picture;
    const char* status;
  };
  const Case cases[] = {
      {"on, with the event picture", 1, true, "shown"},
      {"off", 0, true, "hidden"},
      {"below zero", -1, true, "hidden"},
      {"on, but nothing to show it on", 1, false, "hidden"},
  };
  StartGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearGlobal("g_status");
    ClearGlobal("g_after");
    g_EventMain->SetFlagNum("E_STATUS_ISDISP", c.isDisp);
    C_SceneSandBox* s = SwitchToAdventure(c.picture);
    ASSERT_NE(s, nullptr);
    // The start calls the macro; its lines run in the first engine step, and the return
    // comes back to the first script after its wait.
    EXPECT_EQ(g_EventMain->FileName(), "eventMacro.evt");
    g_EventMain->Update();
    EXPECT_EQ(Global("g_status"), c.status);
    EXPECT_EQ(Global("g_after"), "1");
    EXPECT_EQ(g_EventMain->FileName(), "2dfirst.evt");
    SwitchTo(kSceneTitle);
  }
}

TEST_F(SandBoxTest, StartLoadsThePlayersSettingsAndLightsTheScene) {
  WriteLines("2dfirst.evt", {"g_first = 1"});
  StartGame();
  g_SoundPlayerInstances = 0;
  g_SoundPlayer = new C_SoundPlayer;
  g_SoundPlayer->SetVoiceRange(0, 12);  // voices on slots 0..11, the effects from 12 on
  C_EventMain& e = *g_EventMain;
  e.SetFlagStr("S_IsSkipOnlyAlready", "f");
  e.SetFlagNum("S_MessageSpeed", 70);
  e.SetFlagNum("S_MessageAutoSpeed", 20);
  e.SetFlagStr("S_IsSkipEffect", "t");
  e.SetFlagStr("S_IsSkipVoice", "t");
  e.SetFlagStr("S_IsShake", "T");           // only "t" is on
  e.SetFlagStr("S_IsWindowScreen", "x");    // only "f" is full screen
  e.SetFlagNum("S_Volume_BGM", 30.9);       // truncated
  e.SetFlagNum("S_Volume_SE", 60);
  e.SetFlagNum("S_Volume_Voice_0", 10);
  e.SetFlagNum("S_Volume_Voice_11", 90);
  e.SetFlagNum("S_Volume_Voice_12", 5);     // no saved voice volume beyond channel 11
  C_SceneSandBox* s = SwitchToAdventure(false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->skipOnlyAlready, 0);
  EXPECT_FLOAT_EQ(s->messageSpeed, 70);
  EXPECT_FLOAT_EQ(s->autoSpeed, 20);
  EXPECT_EQ(s->autoWait, 2500);  // auto mode waits by the loaded speed, not the default
  EXPECT_EQ(s->skipEffect, 1);
  EXPECT_EQ(s->skipVoice, 1);
  EXPECT_EQ(s->shake, 0);
  EXPECT_EQ(s->windowed, 1);
  C_SoundPlayer& p = *g_SoundPlayer;
  EXPECT_EQ(p.BgmVolume(0).master, 30);
  EXPECT_EQ(p.BgmVolume(1).master, 30);
  EXPECT_EQ(p.SeVolume(0).master, 10);
  EXPECT_EQ(p.SeVolume(1).master, 0);  // a voice volume never saved is silence
  EXPECT_EQ(p.SeVolume(11).master, 90);
  EXPECT_EQ(p.SeVolume(12).master, 60);
  EXPECT_EQ(p.SeVolume(29).master, 60);
  EXPECT_EQ(g_LeftDoubleClickEnabled, 0);

  // One white directional light, full ambient, and a fog that never reaches anything.
  gpu::Device* d = g_Device;
  gpu::Light light;
  ASSERT_EQ(d->GetLight(0, &light), gpu::kOk);
  EXPECT_TRUE(d->IsLightEnabled(0));
  EXPECT_EQ(light.type, gpu::LightType::Directional);
  EXPECT_FLOAT_EQ(light.diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(light.diffuse.a, 0.0f);
  const float n = std::sqrt(1.5f);
  EXPECT_NEAR(light.direction.x, 0.5f / n, 1e-6);
  EXPECT_NEAR(light.direction.y, -0.5f / n, 1e-6);
  EXPECT_NEAR(light.direction.z, 1.0f / n, 1e-6);
  EXPECT_FLOAT_EQ(light.range, 1000.0f);
  using gpu::RenderState;
  EXPECT_EQ(d->GetRenderState(RenderState::Ambient), 0xFFFFFFFFu);
  EXPECT_EQ(d->GetRenderState(RenderState::FogEnable), 1u);
  EXPECT_EQ(d->GetRenderState(RenderState::FogColor), 0xFF000000u);
  EXPECT_EQ(std::bit_cast<float>(d->GetRenderState(RenderState::FogStart)), 65535.0f);
  EXPECT_EQ(std::bit_cast<float>(d->GetRenderState(RenderState::FogEnd)), 65535.0f);
}

TEST_F(SandBoxTest, FirstStartOfARunCreatesTheMissingSettingsAtFullVolume) {
  WriteLines("2dfirst.evt", {"g_first = 1"});
  g_ScriptSettingsLoaded = 0;
  ASSERT_TRUE(Start());  // the title's start comes first
  g_SoundPlayerInstances = 0;
  g_SoundPlayer = new C_SoundPlayer;
  // A setting the player has already chosen stays.
  C_EventMain& e = *g_EventMain;
  EXPECT_EQ(e.GetFlagNum("S_Volume_BGM"), 100);
  EXPECT_EQ(e.GetFlagNum("S_MessageSpeed"), 50);
  EXPECT_EQ(e.GetFlagStr("S_IsShake"), "t");
  e.SetFlagNum("S_Volume_SE", 25);
  C_SceneSandBox* s = SwitchToAdventure(false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->skipOnlyAlready, 1);
  EXPECT_FLOAT_EQ(s->messageSpeed, 50);
  EXPECT_EQ(s->shake, 1);
  EXPECT_EQ(s->windowed, 1);
  EXPECT_EQ(g_SoundPlayer->BgmVolume(0).master, 100);
  EXPECT_EQ(g_SoundPlayer->SeVolume(11).master, 100);
  EXPECT_EQ(g_SoundPlayer->SeVolume(29).master, 25);
}

// The settings screen's three sliders: music, the battle's effects (voice channels 0 to
// 13) and the battle's voices (channels 14 to 19).
TEST_F(SandBoxTest, LiveVolumesFollowTheSlidersWhileTheSettingsScreenIsOpen) {
  WriteLines("2dfirst.evt", {"@[WaitClick]"});
  StartGame();
  g_SoundPlayerInstances = 0;
  g_SoundPlayer = new C_SoundPlayer;
  C_SoundPlayer& p = *g_SoundPlayer;
  C_SceneSandBox* s = SwitchToAdventure(false);
  ASSERT_NE(s, nullptr);
  C_EventMain& e = *g_EventMain;
  for (int c = 0; c < 20; ++c) p.SeVolume(c).master = 100;
  for (int slot = 0; slot < 2; ++slot) p.BgmVolume(slot).master = 100;
  e.flags.SetSystemFlagNum("S_3D_Volume_SE", 100);
  e.flags.SetSystemFlagNum("S_3D_Volume_VOICE", 75);
  SceneSlider* sliders[3];
  for (int i = 0; i < 3; ++i) {
    sliders[i] = new SceneSlider("SLIDE", i);
    s->windows.slideList.push_back(sliders[i]);
  }
  struct Frame {
    const char* name;
    int link;
    float r0, r1, r2;
    bool thirdSlider;
    int tamperVoice0, tamperBgm;  // changed behind the scene's back first (-1: not)
    int bgm, voice0, voice13, voice14, voice19, se3d, voice3d;
  };
  const Frame frames[] = {
      {"screen closed: the sliders do nothing", -1, 0.5f, 0.4f, 0.75f, true, -1, -1, 100, 100, 100, 100, 100, 100, 75},
      {"second slider at 40 %", 0, 0.5f, 0.4f, 0.75f, true, -1, -1, 50, 40, 40, 100, 100, 40, 75},
      // Only the music is set again; its value is the stored one, so nothing changes but
      // a music volume changed elsewhere, which the slider's value puts back.
      {"nothing moved", 0, 0.5f, 0.4f, 0.75f, true, 77, 10, 50, 77, 40, 100, 100, 40, 75},
      {"third slider at 25 %", 0, 0.5f, 0.4f, 0.25f, true, -1, -1, 50, 77, 40, 25, 25, 40, 25},
      {"settings screen with two sliders", 0, 0.125f, 0.875f, 0.875f, false, -1, -1, 50, 77, 40, 25, 25, 40, 25},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    s->liveVolumeLink = f.link;
    sliders[0]->ratio = f.r0;
    sliders[1]->ratio = f.r1;
    sliders[2]->ratio = f.r2;
    if (!f.thirdSlider && s->windows.slideList.size() == 3) {
      s->windows.slideList.pop_back();
      delete sliders[2];
      sliders[2] = new SceneSlider("SLIDE", 2);  // no longer the scene's
    }
    if (f.tamperVoice0 >= 0) p.SeVolume(0).master = f.tamperVoice0;
    if (f.tamperBgm >= 0) p.BgmVolume(0).master = f.tamperBgm;
    s->Update(PadInput{});
    EXPECT_EQ(p.BgmVolume(0).master, f.bgm);
    EXPECT_EQ(p.BgmVolume(1).master, f.bgm);
    EXPECT_EQ(p.SeVolume(0).master, f.voice0);
    EXPECT_EQ(p.SeVolume(13).master, f.voice13);
    EXPECT_EQ(p.SeVolume(14).master, f.voice14);
    EXPECT_EQ(p.SeVolume(19).master, f.voice19);
    EXPECT_EQ(e.GetFlagNum("S_3D_Volume_SE"), f.se3d);
    EXPECT_EQ(e.GetFlagNum("S_3D_Volume_VOICE"), f.voice3d);
  }
  delete sliders[2];
  // The settings written with the channels are the ones saved with the system data.
  EXPECT_EQ(e.GetFlagNum("S_Volume_BGM"), 50);
  EXPECT_EQ(e.GetFlagNum("S_Volume_Voice_13"), 40);
  EXPECT_EQ(e.GetFlagNum("S_Volume_Voice_19"), 25);
}

// A command the test's scripts use to see the adventure's auto and skip switches at the
// moment the script goes on.
int g_probeAuto = -1;
int ProbeAuto(lua_State*) {
  if (auto* s = dynamic_cast<C_BaseScene*>(g_CurrentScene)) g_probeAuto = s->autoMode;
  return 0;
}

TEST_F(SandBoxTest, PlayersClickTakesAutoBackBeforeTheClickIsHandled) {
  WriteLines("2dfirst.evt", {"ScWait(100)", "g_page = 1", "@[WaitClick]", "TestProbeAuto()", "g_page = 2",
                             "@[WaitClick]", "g_page = 3"});
  StartGame();
  lua_register(g_LuaScriptState, "TestProbeAuto", ProbeAuto);
  C_SceneSandBox* s = SwitchToAdventure(false);
  ASSERT_NE(s, nullptr);
  s->Update(PadInput{});  // the macro's return; on to the first page's click wait
  ASSERT_EQ(Global("g_page"), "1");
  g_probeAuto = -1;
  s->autoMode = 1;
  s->skipMode = 1;
  g_MouseEvents = kLeftDownBit;
  s->Update(PadInput{});
  g_MouseEvents = 0;
  // The click ended the wait in the same frame, and the script found auto already off.
  EXPECT_EQ(Global("g_page"), "2");
  EXPECT_EQ(g_probeAuto, 0);
  EXPECT_EQ(s->autoMode, 0);
  EXPECT_EQ(s->skipMode, 0);
}

TEST_F(SandBoxTest, AClickOnAModeButtonIsTheButtonsNotTheClickThatTakesTheModesBack) {
  WriteLines("2dfirst.evt", {"ScWait(100)", "g_page = 1", "@[WaitClick]", "g_page = 2"});
  StartGame();
  C_SceneSandBox* s = SwitchToAdventure(false);
  ASSERT_NE(s, nullptr);
  s->Update(PadInput{});
  // The skip and auto buttons, first in the button list, at the top left.
  const char* lines[] = {"@[ToggleSkip]", "@[ToggleAuto]"};
  for (int n = 0; n < 2; ++n) {
    C_WindowLayer* b = NewSceneWindow("BTN", n);
    s->windows.btnList.push_back(b);
    b->SetWindow(WindowKindOf("BTN"), 100, 40, -500.0f + 120 * n, -300, 0, 0);
    b->Show(0);
    b->AddClickCommand(lines[n]);
  }
  struct Case {
    const char* name;
    float x, y;  // where the press and the release are
    uint8_t skip, autoMode;
    uint8_t skipAfter, autoAfter;
  } cases[] = {
      {"the skip button switches skip on", -500, -300, 0, 0, 1, 0},
      {"and off again, its own press taking nothing back", -500, -300, 1, 0, 0, 0},
      {"the auto button switches auto on", -380, -300, 0, 0, 0, 1},
      {"and off again", -380, -300, 0, 1, 0, 0},
      {"the skip button with auto on", -500, -300, 0, 1, 1, 1},
      {"a click beside the buttons takes both back", 300, 200, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s->skipMode = c.skip;
    s->autoMode = c.autoMode;
    g_MouseX = static_cast<int>(c.x);
    g_MouseY = static_cast<int>(c.y);
    g_MouseEvents = kLeftDownBit;
    g_LeftButtonHeld = 1;
    s->Update(PadInput{});
    g_MouseEvents = kLeftUpBit;
    g_LeftButtonHeld = 0;
    s->Update(PadInput{});
    g_MouseEvents = 0;
    EXPECT_EQ(s->skipMode, c.skipAfter);
    EXPECT_EQ(s->autoMode, c.autoAfter);
  }
}

TEST_F(SandBoxTest, SkippingOnlyReadTextStopsAtTextNotReadBefore) {
  WriteLines("2dfirst.evt", {"*top", "ScWait(100)", "g_page = 1", "@[WaitClick]", "g_page = 2", "@[WaitClick]",
                             "g_page = 3", "@[WaitClick]"});
  struct Case {
    const char* name;
    uint8_t onlyAlready;
    bool readBefore;
    uint8_t skipAfter;
    const char* page;  // skip goes on through the wait, or the script waits
  };
  const Case cases[] = {
      {"text not read before", 1, false, 0, "1"},
      {"text read in an earlier pass", 1, true, 1, "2"},
      {"skipping everything", 0, false, 1, "2"},
  };
  StartGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearGlobal("g_page");
    g_EventMain->EditReadMarks().files.clear();
    C_SceneSandBox* s = SwitchToAdventure(false);
    ASSERT_NE(s, nullptr);
    s->Update(PadInput{});  // the macro's return; on to the first page's click wait
    ASSERT_EQ(Global("g_page"), "1");
    if (c.readBefore) g_EventMain->EditReadMarks().files["2dfirst.evt"]["*top"] = 100;
    s->skipOnlyAlready = c.onlyAlready;
    s->skipMode = 1;
    s->Update(PadInput{});
    EXPECT_EQ(s->skipMode, c.skipAfter);
    EXPECT_EQ(Global("g_page"), c.page);
    SwitchTo(kSceneTitle);
  }
}

}  // namespace
