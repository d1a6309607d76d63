// The scene's fixed 2D draw order and the release and restore of its device objects,
// seen through the draw trace of the layers' stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "app/scene_title.h"
#include "support/game_prog_fixture.h"
#include "gfx2d/layer_2d_target.h"

namespace {

class TraceBackground : public C_BaseCharaLayer {
 public:
  void DrawPages(float) override { TraceSceneDraw("background pages"); }
};

class TraceScene : public C_BaseScene {
 public:
  void RenderHUD() override { TraceSceneDraw("hud"); }
};

SceneWindow* AddWindow(C_BaseScene& s, const std::string& type, int page, uint8_t upper = 0) {
  auto* w = NewSceneWindow(type, page);
  w->upper = upper;
  s.windows.WindowList(type)->push_back(w);
  return w;
}

// The slots a script makes, with the event picture of the first of them (not shown).
void AddStandCharacters(C_BaseScene& s, int count) { ASSERT_EQ(s.pictures.InitStandCharas(count), count); }

// Plain picture `index` (added in order, so the index is its position).
void AddPicture(C_BaseScene& s, int index, uint8_t upper) {
  ASSERT_EQ(s.pictures.PlainPictureCount(), index);
  s.pictures.AppendPlainPicture()->upper = upper;
}

class SceneDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSceneDrawTrace([this](const std::string& step) { trace.push_back(step); });
  }
  void TearDown() override { SetSceneDrawTrace(nullptr); }

  std::vector<std::string> Draw(C_BaseScene& s) {
    trace.clear();
    s.Draw2DLayers();
    return trace;
  }
  static int At(const std::vector<std::string>& t, const std::string& step) {
    auto it = std::find(t.begin(), t.end(), step);
    return it == t.end() ? -1 : static_cast<int>(it - t.begin());
  }

  std::vector<std::string> trace;
};

TEST_F(SceneDrawTest, EveryLayerKindDrawsInTheFixedOrder) {
  TraceScene s;
  s.pictures.background = new TraceBackground();
  AddStandCharacters(s, 2);
  AddWindow(s, "PLN", 0, 0);
  AddWindow(s, "PLN", 1, 1);
  AddPicture(s, 0, 0);
  AddPicture(s, 1, 1);
  AddWindow(s, "MES", 0);
  for (int p = 0; p < 4; ++p) AddWindow(s, "SEL", p);
  AddWindow(s, "SELBTN", 0);
  AddWindow(s, "BTN", 0);
  AddWindow(s, "CHECK", 0);
  AddWindow(s, "SLIDE", 0);
  s.windows.history = new SceneHistoryWindow("HIST", 0);
  s.picturePopupFrame = new ScenePlainWindow("PICFRAME", 0);
  s.picturePopup = new ScenePlainWindow("PICPOP", 0);
  s.popupTarget = s.pictures.background;

  const std::vector<std::string> expected = {
      "states 2d",
      // Every window's due glyphs first, in the order the windows are drawn: the frame
      // then draws into the back buffer in one pass.
      "PLN 0 text", "MES 0 text", "PLN 1 text", "SEL 0 text", "SEL 1 text", "SEL 2 text", "SEL 3 text",
      "SELBTN 0 text", "STATUS 0 text", "BTN 0 text", "CHECK 0 text", "HIST 0 text", "PICFRAME 0 text",
      "PICPOP 0 text", "POPUP 0 text",
      // The background through the shared 2D target.
      "begin2d 0 0", "sprite begin", "background pages", "clear depth", "sprite end", "end2d",
      // Stand characters from the last to the first: character 0 ends on top.
      "begin2d 1 1", "stages blend", "chara 1 pages", "stages reset",
      "begin2d 1 1", "stages blend", "chara 0 pages", "stages reset",
      "clear depth", "begin2d 0 1", "sprite begin",
      "PLN 0 draw", "picture 0 quad", "hud", "MES 0 draw", "PLN 1 draw",
      "SEL 0 draw", "SEL 1 draw", "SEL 2 draw",
      "SELBTN 0 draw", "picture 1 quad", "STATUS 0 pages",
      "BTN 0 draw", "CHECK 0 draw", "SLIDE 0 draw",
      "SEL 3 backdrop", "SEL 3 draw", "HIST 0 draw", "MULTI 0 pages",
      "PICFRAME 0 draw", "PICPOP 0 draw", "POPUP 0 draw",
      "sprite end", "sceneconf restore",
  };
  EXPECT_EQ(Draw(s), expected);
}

TEST_F(SceneDrawTest, WhatDrawsBeforeWhat) {
  struct Case {
    const char* name;
    std::function<void(C_BaseScene&)> setup;
    std::vector<std::pair<std::string, std::string>> before;  // first drawn before second
    std::vector<std::string> absent;
    std::vector<std::string> tail = {};  // the last steps, exactly
  };
  const Case cases[] = {
      {"a plain window without Upper lies under the messages, one with Upper over them",
       [](C_BaseScene& s) {
         AddWindow(s, "MES", 0);
         AddWindow(s, "PLN", 7, 0);
         AddWindow(s, "PLN", 8, 1);
       },
       {{"PLN 7 draw", "MES 0 draw"}, {"MES 0 draw", "PLN 8 draw"}},
       {}},
      {"the fourth selection window comes near the end over a backdrop; the first three have none",
       [](C_BaseScene& s) {
         for (int p = 0; p < 4; ++p) AddWindow(s, "SEL", p);
         AddWindow(s, "BTN", 0);
       },
       {{"SEL 2 draw", "BTN 0 draw"}, {"BTN 0 draw", "SEL 3 backdrop"}, {"SEL 3 backdrop", "SEL 3 draw"}},
       {"SEL 0 backdrop", "SEL 1 backdrop", "SEL 2 backdrop"}},
      {"stand characters under the windows",
       [](C_BaseScene& s) {
         AddStandCharacters(s, 1);
         AddWindow(s, "MES", 0);
       },
       {{"chara 0 pages", "MES 0 draw"}},
       {}},
      {"stand characters on top cover the windows, after the batch and a depth clear",
       [](C_BaseScene& s) {
         AddStandCharacters(s, 1);
         AddWindow(s, "MES", 0);
         s.standCharsOnTop = 1;
       },
       {{"MES 0 draw", "chara 0 pages"}},
       {},
       {"MULTI 0 pages", "sprite end", "clear depth", "begin2d 1 1", "stages blend", "chara 0 pages", "stages reset",
        "sceneconf restore"}},
      {"a shown event picture stands alone for the stand characters",
       [](C_BaseScene& s) {
         s.pictures.background = new TraceBackground();
         AddStandCharacters(s, 2);
         s.pictures.solidEvent->active = 1;
       },
       {{"end2d", "event picture draw"}},
       {"chara 0 pages", "chara 1 pages"}},
      {"a hidden event picture leaves the stand characters to draw",
       [](C_BaseScene& s) {
         s.pictures.background = new TraceBackground();
         AddStandCharacters(s, 1);
         s.pictures.solidEvent->active = 0;
       },
       {{"end2d", "chara 0 pages"}},
       {"event picture draw"}},
      {"without a pop-up target, a history window or a background nothing of theirs draws",
       [](C_BaseScene&) {}, {{"STATUS 0 pages", "MULTI 0 pages"}},
       {"POPUP 0 draw", "HIST 0 draw", "background pages", "chara 0 pages", "begin2d 0 0", "end2d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_BaseScene s;
    c.setup(s);
    std::vector<std::string> t = Draw(s);
    for (const auto& [first, second] : c.before) {
      int a = At(t, first), b = At(t, second);
      EXPECT_GE(a, 0) << first << " not drawn";
      EXPECT_GE(b, 0) << second << " not drawn";
      EXPECT_LT(a, b) << first << " should come before " << second;
    }
    for (const auto& step : c.absent) EXPECT_EQ(At(t, step), -1) << step;
    if (!c.tail.empty()) {
      ASSERT_GE(t.size(), c.tail.size());
      EXPECT_EQ(std::vector<std::string>(t.end() - c.tail.size(), t.end()), c.tail);
    }
  }
}

// A device reset goes through the scene: every layer lets go of its device objects, the
// 2D target and the back buffer go, and after the reset all come back.
class SceneDeviceTest : public gptest::GameProgTest {};

TEST_F(SceneDeviceTest, ResetReleasesAndRestoresEveryLayerInOrder) {
  std::vector<std::string> trace;
  SetSceneFactory([](int kind) {
    auto* s = new C_SceneTitle();
    for (const char* type : {"SELBTN", "SLIDE", "BTN", "PLN", "SEL", "MES", "CHECK"}) AddWindow(*s, type, 0);
    AddStandCharacters(*s, 2);
    s->windows.history = new SceneHistoryWindow("HIST", 0);
    return s;
  });
  ASSERT_TRUE(Start());
  Create2DTarget();  // as a scene's first draw into it does
  // The layers drew with the 2D states: as they were when the draw came to put the 3D
  // lighting back.
  using gpu::RenderState;
  uint32_t lighting = 9, ambient = 9, fog = 9, blend = 9;
  SetSceneDrawTrace([&](const std::string& step) {
    if (step != "sceneconf restore") return;
    lighting = g_Device->GetRenderState(RenderState::Lighting);
    ambient = g_Device->GetRenderState(RenderState::Ambient);
    fog = g_Device->GetRenderState(RenderState::FogEnable);
    blend = g_Device->GetRenderState(RenderState::AlphaBlendEnable);
  });
  Frame();
  SetSceneDrawTrace(nullptr);
  EXPECT_EQ(lighting, 0u);
  EXPECT_EQ(ambient, 0u);
  EXPECT_EQ(fog, 0u);
  EXPECT_EQ(blend, 1u);
  // After it, the 3D lighting is on again.
  EXPECT_EQ(g_Device->GetRenderState(RenderState::Lighting), 1u);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::FogEnable), 1u);
  ASSERT_NE(g_CurrentScene->backBuffer, nullptr);
  SetSceneDrawTrace([&](const std::string& step) {
    bool layer = step.find("release") != std::string::npos || step.find("restore") != std::string::npos;
    if (layer && step != "sceneconf restore") trace.push_back(step);
  });
  g_Device->SimulateDeviceLoss(2);
  for (int i = 0; i < 4 && g_Device->GetSimulatedLoss() != gpu::SimulatedLoss::None; ++i) Frame();
  SetSceneDrawTrace(nullptr);
  ASSERT_EQ(g_Device->GetSimulatedLoss(), gpu::SimulatedLoss::None);
  // The back buffer the scene held would have kept the device from resetting.
  EXPECT_EQ(Null()->CountCalls("Reset 0x0"), 1);
  EXPECT_NE(g_CurrentScene->backBuffer, nullptr);
  ASSERT_NE(g_Shared2DTarget, nullptr);
  EXPECT_NE(g_Shared2DTarget->texture, nullptr);
  EXPECT_EQ(g_Shared2DTargetCreated, 1);

  const std::vector<std::string> expected = {
      "POPUP 0 release", "MES 0 release", "SEL 0 release", "PLN 0 release", "BTN 0 release", "SLIDE 0 release",
      "SELBTN 0 release", "CHECK 0 release", "HIST 0 release", "POPUP 0 release", "DIALOG 0 release",
      "MULTI 0 release", "STATUS 0 release", "chara 0 release", "chara 1 release",
      "POPUP 0 restore", "MES 0 restore", "SEL 0 restore", "chara 0 restore", "chara 1 restore", "PLN 0 restore",
      "BTN 0 restore", "CHECK 0 restore", "SLIDE 0 restore", "SELBTN 0 restore", "HIST 0 restore",
      "POPUP 0 restore", "DIALOG 0 restore", "MULTI 0 restore", "STATUS 0 restore",
  };
  EXPECT_EQ(trace, expected);
}

}  // namespace
