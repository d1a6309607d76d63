// What the title shares with the adventure: a playing movie freezes the scene and is
// drawn instead of the layers (over the whole window on the title, letter-boxed in the
// adventure), and the 2D draw with its thumbnail and the skip-one-draw flag.
#include <string>
#include <vector>

#include "audio/movie_player.h"
#include "gfx2d/layer_standins.h"
#include "core/render_device.h"
#include "gfx2d/base_chara_layer.h"
#include "platform/window.h"
#include "script/window_registry.h"
#include "scene_fixture.h"

namespace {

using scenetest::SceneTest;

struct SceneCase {
  const char* name;
  int kind;
  uint8_t* movieFlag;
  const char* firstFile;
};
const SceneCase kScenes[] = {
    {"title", kSceneTitle, &g_TitleMoviePlaying, "debugMenu.evt"},
    {"adventure", kSceneSandBox, &g_SandBoxMoviePlaying, "2dfirst.evt"},
};

class SceneMovieTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    for (const char* f : {"debugMenu.evt", "2dfirst.evt"})
      WriteLines(f, {"ScWait(100)", "g_n = 1", "@[WaitClick]", "g_n = 2", "@[WaitClick]", "g_n = 3"});
    StartGame();
  }

  // The scene of the case, started, its first script at the first click wait.
  C_BaseScene* Begin(const SceneCase& c) {
    ClearGlobal("g_n");
    C_BaseScene* s = SwitchTo(c.kind == kSceneTitle ? kSceneSandBox : kSceneTitle);
    s = SwitchTo(c.kind);
    s->Update(PadInput{});
    return s;
  }

  // A movie as the player has it after it started: a texture with a frame, playing.
  void PlayMovie(double stopTime, double position) {
    MoviePlayer* m = g_MoviePlayer;
    if (!m->texture)
      g_Device->CreateTexture(16, 16, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &m->texture);
    m->playing = 1;
    m->stopTime = stopTime;
    m->currentPosition = position;
  }
};

TEST_F(SceneMovieTest, PlayingMovieFreezesTheSceneUntilItReachesItsEnd) {
  for (const SceneCase& c : kScenes) {
    SCOPED_TRACE(c.name);
    C_BaseScene* s = Begin(c);
    ASSERT_EQ(Global("g_n"), "1");
    auto* mes = new ScenePlainWindow("MES", 0);
    s->windows.mesList.push_back(mes);
    mes->SetWindow(WindowKindOf("MES"), 1100, 200, 0, 230, 0, 0);
    mes->Show(0);
    PlayMovie(12.0, 3.0);
    s->requestedNextScene = kSceneViewer;
    // No click, no skip, no Space and no scene request gets through while the movie plays.
    g_MouseEvents = kLeftDownBit;
    s->skipMode = 1;
    win::TranslateEvent(win::KeyEvent("Space", true));
    win::TranslateEvent(win::KeyEvent("Space", false));
    EXPECT_EQ(s->Update(PadInput{}), -1);
    EXPECT_EQ(*c.movieFlag, 1);
    EXPECT_EQ(Global("g_n"), "1");
    EXPECT_EQ(s->skipMode, 1);
    EXPECT_EQ(g_MoviePlayer->playing, 1);
    EXPECT_EQ(g_MoviePlayer->currentPosition, 3.0);
    // At its stop time the movie is rewound and stopped; that frame still stands still.
    g_MoviePlayer->currentPosition = 12.0;
    EXPECT_EQ(s->Update(PadInput{}), -1);
    EXPECT_EQ(g_MoviePlayer->playing, 0);
    EXPECT_EQ(g_MoviePlayer->currentPosition, 0.0);
    EXPECT_EQ(Global("g_n"), "1");
    // Then the scene goes on where it stood.
    EXPECT_EQ(s->Update(PadInput{}), kSceneViewer);
    EXPECT_EQ(*c.movieFlag, 0);
    EXPECT_EQ(Global("g_n"), "2");
    EXPECT_EQ(s->messageShown, 1);  // the tap during the movie hides nothing afterwards
    g_MouseEvents = 0;
  }
}

TEST_F(SceneMovieTest, MovieIsDrawnOnlyWithAFrameReadyAndInItsPlace) {
  struct Case {
    const char* name;
    int w, h;
    bool ready;
    bool fogOffAfter[2];  // title, adventure
  };
  const Case cases[] = {
      {"no frame yet: nothing is presented", 1280, 800, false, {false, false}},
      {"a frame on a 1280 x 800 screen", 1280, 800, true, {false, true}},
      {"a frame on a 1024 x 768 screen", 1024, 768, true, {false, true}},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 2; ++k) {
      const SceneCase& sc = kScenes[k];
      SCOPED_TRACE(std::string(c.name) + ", " + sc.name);
      C_BaseScene* s = Begin(sc);
      PlayMovie(12.0, 3.0);
      s->Update(PadInput{});
      ASSERT_EQ(*sc.movieFlag, 1);
      SetScreenSize(c.w, c.h);
      g_MovieFrameReady = c.ready ? 1 : 0;
      g_Device->SetRenderState(gpu::RenderState::FogEnable, true);
      Null()->ClearCalls();
      const int presents = Null()->PresentCount();
      EXPECT_EQ(s->Render(), gpu::kOk);
      EXPECT_EQ(Null()->PresentCount() - presents, c.ready ? 1 : 0);
      EXPECT_EQ(Null()->CountCalls("DrawPrimitiveUP TriangleList 2"), c.ready ? 1 : 0);
      // The movie alone: none of the layers is drawn.
      EXPECT_EQ(Null()->CountCalls("DrawPrimitiveUP"), c.ready ? 1 : 0);
      if (c.ready) {
        EXPECT_EQ(g_Device->GetTexture(0), g_MoviePlayer->texture);
      }
      // Only the adventure, with its 3D settings, switches the fog off for the movie.
      EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::FogEnable), c.fogOffAfter[k] ? 0u : 1u);
      g_MoviePlayer->Stop();
      g_MovieFrameReady = 1;
      SetScreenSize(1280, 720);
    }
  }
}

TEST_F(SceneMovieTest, TwoDimensionalDrawTakesTheThumbnailAndSkipsOneDrawAfterALoad) {
  struct Case {
    const char* name;
    int kind;
    int thumbHeight;
    bool skipsLayersOnce;
  };
  const Case cases[] = {
      {"title", kSceneTitle, 240, false},
      {"adventure", kSceneSandBox, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SceneCase& sc = c.kind == kSceneTitle ? kScenes[0] : kScenes[1];
    C_BaseScene* s = Begin(sc);
    std::vector<std::string> steps;
    SetSceneDrawTrace([&](const std::string& step) { steps.push_back(step); });
    s->thumbnailRequested = 1;
    s->skipOneDraw = 1;
    const int presents = Null()->PresentCount();
    EXPECT_EQ(s->Render(), gpu::kOk);
    EXPECT_EQ(s->thumbnailRequested, 0);
    EXPECT_EQ(s->thumbnailSize, 54 + 320 * 3 * c.thumbHeight);  // a 320-wide 24-bit bitmap
    auto drewLayers = [&] {
      for (const std::string& st : steps)
        if (st == "states 2d") return true;
      return false;
    };
    EXPECT_EQ(drewLayers(), !c.skipsLayersOnce);
    // The dialog is drawn either way, over the layers and the fade.
    EXPECT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "sprite end");
    EXPECT_EQ(s->skipOneDraw, c.skipsLayersOnce ? 0 : 1);
    steps.clear();
    EXPECT_EQ(s->Render(), gpu::kOk);
    EXPECT_TRUE(drewLayers());
    EXPECT_EQ(Null()->PresentCount() - presents, 2);
    SetSceneDrawTrace(nullptr);
  }
}

}  // namespace
