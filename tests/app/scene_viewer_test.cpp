// The viewer scene on the null device with the demo's model, background, map set and
// stand picture: what a drop shows, the wheel and the keys, the area test of generator 0,
// the shadow pass and the device reset, and the end of the scene.
#include <cmath>
#include <filesystem>
#include <string>

#include "app/scene_viewer.h"
#include "chara3d/anime_chara.h"
#include "chara3d/anime_chara_factory.h"
#include "chara3d/camera.h"
#include "chara3d/generate_chara.h"
#include "core/package_index.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "world3d/scene_conf.h"
#include "scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using scenetest::SceneTest;

class SceneViewerTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (const char* f : {"unit01.x", "backGround.x", "map_0000set.lua", "st00_000_0.sldt", "st00_000_0.png"})
      fs::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + f, dir_ / f);
    fs::copy_file(dir_ / "unit01.x", dir_ / "hero.x");
    for (const char* f : {"vg012.sldt", "stand.sldt"}) fs::copy_file(dir_ / "st00_000_0.sldt", dir_ / f);
    WriteLines("viewfirst.evt", {"*start", "ScInitSceneSolidChara(3)"});
    savedShadowMap_ = g_UseShadowMap;
    savedNow_ = g_NowMs;
    StartGame();
    viewer_ = dynamic_cast<C_SceneViewer*>(SwitchTo(kSceneViewer));
    ASSERT_NE(viewer_, nullptr);
  }
  void TearDown() override {
    g_UseShadowMap = savedShadowMap_;
    g_NowMs = savedNow_;
    g_WheelSteps = 0;
    g_FileDropped = 0;
    win::ResetInputState();
    SceneTest::TearDown();
  }

  std::string InFolder(const std::string& name) const { return (fs::current_path() / name).string(); }

  // The drop as the window hands it over, then one frame of the scene.
  int Drop(const std::string& path, PadInput input = {}) {
    std::snprintf(g_DroppedFileName, sizeof g_DroppedFileName, "%s", path.c_str());
    g_FileDropped = 1;
    return viewer_->Update(input);
  }
  // Frames of the main loop past the pictures' fades, with the clock they measure.
  void Advance() {
    for (int i = 0; i < 5; ++i) {
      g_NowMs += 20;
      Frame(20);
    }
  }
  // A stand picture in slot 0, through the same command a drop uses.
  void ShowStand(const std::string& name) {
    g_EventMain->SetFlagStr(C_SceneViewer::kDropNameVariable, name);
    viewer_->ExecCommandLine(C_SceneViewer::StandCharaCommand().c_str());
  }
  C_SolidCharaLayer* Stand0() const { return viewer_->pictures.StandChara(0); }
  // As the player sees it: on the screen and not faded out.
  bool StandShown() const {
    C_SolidCharaLayer* s = Stand0();
    return s && s->shown && s->Front()->enabled && s->Front()->Alpha() > 0 && s->FrontMesh()->HasPositions();
  }

  C_SceneViewer* viewer_ = nullptr;
  uint8_t savedShadowMap_ = 0;
  uint32_t savedNow_ = 0;
};

TEST_F(SceneViewerTest, OnlyADotLowerXFileReplacesTheModel) {
  struct Case {
    const char* name;
    bool loads;
  };
  const Case cases[] = {{"hero.X", false}, {"hero.xx", false}, {"hero.x.png", false}, {"hero.x", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowStand("st00_000_0.sldt");
    Advance();
    ASSERT_TRUE(StandShown());
    C_AnimeChara* ch = viewer_->character;
    ch->position = {1, 2, 3};
    ch->rotation.y = 0;
    Drop(InFolder(c.name));
    EXPECT_EQ(g_FileDropped, 0);  // consumed either way
    EXPECT_EQ(g_DroppedFileName[0], '\0');
    if (!c.loads) {
      EXPECT_EQ(ch->inUse, 0);
      EXPECT_STREQ(ch->modelFile, "");
      Advance();
      EXPECT_TRUE(StandShown());
      continue;
    }
    EXPECT_EQ(std::string(ch->modelFile), InFolder("hero.x"));
    EXPECT_GT(ch->animCount, 1);
    EXPECT_EQ(ch->inUse, 1);
    EXPECT_EQ(ch->visible, 1);
    EXPECT_FLOAT_EQ(ch->rotation.y, 3.1415927f);
    for (float v : {ch->position.x, ch->position.y, ch->position.z}) EXPECT_FLOAT_EQ(v, 0.0f);
    for (float v : {ch->scale.x, ch->scale.y, ch->scale.z}) EXPECT_FLOAT_EQ(v, 0.01f);
    Advance();
    EXPECT_FALSE(StandShown());
  }
}

TEST_F(SceneViewerTest, PicturesShowAsEventPictureOrStandCharacter) {
  Drop(InFolder("vg012.sldt"));
  ASSERT_NE(viewer_->pictures.solidEvent, nullptr);
  EXPECT_EQ(viewer_->pictures.solidEvent->active, 1);
  EXPECT_EQ(Stand0()->sldtName, "vg012.sldt");  // the bare name: event pictures are game files
  EXPECT_EQ(Stand0()->FrontMesh()->vertexCount, 2000);

  // The event picture goes at once, so the stand picture dropped the next frame shows.
  Drop(InFolder("stand.sldt"));
  EXPECT_EQ(viewer_->pictures.solidEvent->active, 0);
  EXPECT_EQ(Stand0()->sldtName, InFolder("stand.sldt"));  // the whole dropped path
  EXPECT_EQ(Stand0()->meshFromFile, 1);
}

TEST_F(SceneViewerTest, ANameWithTagMarksIsOneValueAndRunsNothingElse) {
  // Spliced into the tag, the quote would end the file value and "]" the tag; the rest
  // would run as a scene change.
  const std::string name = "st\"] @[ChangeScene type=\"TITLE\"] x.sldt";
  fs::copy_file(dir_ / "st00_000_0.sldt", dir_ / name);
  EXPECT_EQ(Drop(InFolder(name)), -1);
  EXPECT_EQ(viewer_->requestedNextScene, -1);
  EXPECT_EQ(Stand0()->sldtName, InFolder(name));
  EXPECT_EQ(Stand0()->meshFromFile, 1);
}

TEST_F(SceneViewerTest, OnlyTheDroppedFileLeavesTheGameFolder) {
  pkgtest::TempDir outside;
  const std::string far = fs::path(outside.path()) / "far.x";
  const std::string beside = fs::path(outside.path()) / "beside.x";
  fs::copy_file(dir_ / "unit01.x", far);
  fs::copy_file(dir_ / "unit01.x", beside);
  EXPECT_EQ(ResolveFilePath(far.c_str()), "");
  Drop(far);
  EXPECT_GT(viewer_->character->animCount, 1);
  EXPECT_EQ(ResolveFilePath(far.c_str()), far);
  EXPECT_EQ(ResolveFilePath(beside.c_str()), "");
  EXPECT_EQ(ResolveFilePath("../beside.x"), "");
  // The grant ends with the scene.
  SwitchTo(kSceneTitle);
  EXPECT_EQ(ResolveFilePath(far.c_str()), "");
}

TEST_F(SceneViewerTest, TheWheelZoomsToANearestDistanceAndCtrlMovesTheHeight) {
  C_Camera* cam = viewer_->camera;
  ASSERT_FLOAT_EQ(cam->distance, 2.2f);
  for (int i = 0; i < 10; ++i) {
    g_WheelSteps = -1;
    viewer_->Update(PadInput{});
  }
  EXPECT_NEAR(cam->distance, 0.2f, 1e-5f);
  for (int i = 0; i < 3; ++i) {
    g_WheelSteps = -2;
    viewer_->Update(PadInput{});
  }
  EXPECT_NEAR(cam->distance, 0.2f, 1e-5f);
  g_WheelSteps = 5;  // several steps in a frame still count once
  viewer_->Update(PadInput{});
  EXPECT_NEAR(cam->distance, 0.4f, 1e-5f);

  win::TranslateEvent(win::KeyEvent("Ctrl", true));
  const float height = cam->followHeight;
  for (int i = 0; i < 20; ++i) {
    g_WheelSteps = -1;
    viewer_->Update(PadInput{});
  }
  EXPECT_NEAR(cam->followHeight, height - 2.0f, 1e-4f);  // no lower limit
  EXPECT_NEAR(cam->distance, 0.4f, 1e-5f);
  g_WheelSteps = 1;
  viewer_->Update(PadInput{});
  EXPECT_NEAR(cam->followHeight, height - 1.9f, 1e-4f);
  win::TranslateEvent(win::KeyEvent("Ctrl", false));
}

TEST_F(SceneViewerTest, UpAndDownStepOneAnimationAPress) {
  Drop(InFolder("hero.x"));
  C_AnimeChara* ch = viewer_->character;
  ASSERT_GT(ch->animCount, 2);
  PadInput up, down, none;
  up.axis1Y = -32767;
  down.axis1Y = 32767;
  const PadInput presses[] = {up, up, up, none, up, none, down, down, none, down, none, down};
  const int expected[] = {1, 1, 1, 1, 2, 2, 1, 1, 1, 0, 0, 0};  // down stops at the first set
  for (size_t i = 0; i < std::size(presses); ++i) {
    viewer_->Update(presses[i]);
    EXPECT_EQ(ch->animIndex, expected[i]) << "frame " << i;
  }
}

TEST_F(SceneViewerTest, CReturnsToTheTitleOncePerPress) {
  PadInput c;
  c.cButton = 1;
  // A new scene takes its buttons as held: C held into the viewer does not leave it.
  EXPECT_EQ(viewer_->Update(c), -1);
  EXPECT_EQ(viewer_->Update(PadInput{}), -1);
  EXPECT_EQ(viewer_->Update(c), kSceneTitle);
  EXPECT_EQ(viewer_->Update(c), -1);
  EXPECT_EQ(viewer_->Update(PadInput{}), -1);
  EXPECT_EQ(viewer_->Update(c), kSceneTitle);
}

TEST_F(SceneViewerTest, GeneratorZeroSaysWhetherTheModelIsInItsArea) {
  Drop(InFolder("hero.x"));
  g_DebugText.clear();
  viewer_->Update(PadInput{});
  EXPECT_EQ(g_DebugText, kViewerInsideText);
  viewer_->character->position = {5, 0, 0};
  viewer_->Update(PadInput{});
  EXPECT_EQ(g_DebugText, kViewerOutsideText);
}

TEST_F(SceneViewerTest, ShadowMapOffDrawsThePlainModelOnly) {
  Drop(InFolder("hero.x"));
  ASSERT_NE(viewer_->shadowTexture, nullptr);
  ASSERT_NE(viewer_->shadowDepth, nullptr);
  for (uint8_t on : {0, 1}) {
    SCOPED_TRACE(int(on));
    g_UseShadowMap = on;
    Null()->ClearCalls();
    viewer_->Render();
    // Only the shadow pass renders into a surface other than the back buffer.
    EXPECT_EQ(Null()->CountCalls("SetRenderTarget surface") > 0, on == 1);
    EXPECT_GT(Null()->CountCalls("DrawIndexedPrimitive"), 0);
  }
}

TEST_F(SceneViewerTest, TheShadowedModelsFogNeverDividesByAnEmptyRange) {
  Drop(InFolder("hero.x"));
  g_UseShadowMap = 1;
  struct Case {
    float start, end;
    float fog[4];
  };
  const Case cases[] = {
      {12, 30, {30.0f / 18, -1.0f / 18, 1, 0}},
      {65535, 65535, {1, 0, 1, 0}},  // the adventure's fog: no range, no fog
      {5, 5, {1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    g_SceneConf.SetFog(0xFF000000u, c.start, c.end);
    viewer_->Render();
    float got[4] = {};
    ASSERT_EQ(g_ShadowEffect->GetFloats("vecFog", got, 4), gpu::kOk);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.fog[i]) << i;
  }
}

TEST_F(SceneViewerTest, DeviceResetRestoresTheShadowTargetAndTheMapLight) {
  const float mapDiffuse = g_SceneConf.light.diffuse.r;
  ASSERT_FLOAT_EQ(mapDiffuse, 0.9f);
  gpu::Light other;
  other.diffuse = {0.1f, 0.1f, 0.1f, 0};
  g_SceneConf.SetLight(&other);
  g_Device->SimulateDeviceLoss(1);
  for (int i = 0; i < 4 && g_Device->GetSimulatedLoss() != gpu::SimulatedLoss::None; ++i) Frame();
  ASSERT_EQ(g_Device->GetSimulatedLoss(), gpu::SimulatedLoss::None);
  EXPECT_EQ(Null()->CountCalls("Reset 0x0"), 1);  // the shadow target did not block it
  EXPECT_NE(viewer_->shadowTexture, nullptr);
  EXPECT_NE(viewer_->shadowDepth, nullptr);
  EXPECT_FLOAT_EQ(g_SceneConf.light.diffuse.r, mapDiffuse);
  EXPECT_FALSE(g_DebugFonts[0]->Lost());
}

TEST_F(SceneViewerTest, FinishTakesTheModelOffGeneratorZeroAndLeavesSharedModels) {
  // Another holder of the same model, as a battle unit would be.
  C_AnimeChara other;
  const std::string hero = InFolder("hero.x");
  GrantDroppedFile(hero.c_str());
  ASSERT_TRUE(other.LoadSkinnedModel(hero.c_str()));
  Drop(hero);
  Drop(hero);  // the reload gives back only the viewer's reference
  ASSERT_NE(other.anime.frameRoot, nullptr);
  int refs = 0;
  for (const auto& e : g_AnimeCharaFactory->Describe())
    if (e.name == hero) refs = e.references;
  EXPECT_EQ(refs, 2);

  C_GenerateChara* g0 = viewer_->generators[0];
  ASSERT_EQ(g0->watched.size(), 1u);
  viewer_->Finish();
  EXPECT_EQ(viewer_->character, nullptr);
  EXPECT_TRUE(g0->watched.empty());
  EXPECT_FALSE(g0->UpdateAreaTriggers());
  EXPECT_FALSE(win::AcceptsDroppedFiles());
  EXPECT_EQ(g_RunWhenInactive, 0);
  ASSERT_NE(other.anime.frameRoot, nullptr);
  other.ReleaseSkinnedModel();
}

TEST_F(SceneViewerTest, LeavingGivesBackTheRunWhenInactiveSetting) {
  for (uint8_t setting : {0, 1}) {
    SwitchTo(kSceneTitle);
    g_RunWhenInactive = setting;
    SwitchTo(kSceneViewer);
    EXPECT_EQ(g_RunWhenInactive, 1);
    EXPECT_TRUE(win::AcceptsDroppedFiles());
    SwitchTo(kSceneTitle);
    EXPECT_EQ(g_RunWhenInactive, setting);
    EXPECT_FALSE(win::AcceptsDroppedFiles());
  }
  g_RunWhenInactive = 0;
}

}  // namespace
