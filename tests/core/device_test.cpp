// Device start-up, loss and reset, the window-mode switch, the fade layer, the sprite
// batcher's states and the texture cache.
#include <cmath>


#include "script/event_main.h"
#include "support/game_prog_fixture.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/texture_fact.h"
#include "platform/sprite/sprite.h"
#include "platform/window_device.h"

namespace {

using gptest::GameProgTest;

constexpr const char* kShaderMessage = "シェーダーファイル読み込み失敗";

// ---- start-up ----

TEST_F(GameProgTest, MissingEffectOnAShaderDeviceStopsStartUpAfterTheFirstEffect) {
  std::remove((dir_ / "ShadowMap.fx").c_str());
  g_GameProg = new C_GameProg();
  EXPECT_EQ(InitDirect3D(), gpu::kFail);
  EXPECT_TRUE(SawMessage(kShaderMessage, ""));
  EXPECT_NE(g_LightEffect, nullptr);  // read before the missing one
  EXPECT_EQ(g_ShadowEffect, nullptr);
  EXPECT_EQ(g_Effect2D, nullptr);
  EXPECT_EQ(g_LoadingDevice, nullptr);  // nothing after the failure was made
}

TEST_F(GameProgTest, DeviceWithoutShaderModelTwoReadsNoEffectFile) {
  for (const char* fx : {"baseLightShader.fx", "ShadowMap.fx", "2DShader.fx"}) std::remove((dir_ / fx).c_str());
  SetDeviceFactory([](const gpu::PresentParams& p, gpu::Device** out) {
    auto* d = static_cast<gpu::NullDevice*>(gpu::CreateNullDevice(p));
    d->SetCaps({0xFFFE0101, 0xFFFF0104, 4096, 4096, false, 256ull << 20});
    *out = d;
    return gpu::kOk;
  });
  ASSERT_TRUE(Start());
  EXPECT_EQ(g_DeviceKind, 3);
  EXPECT_EQ(g_LightEffect, nullptr);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(GameProgTest, ShaderDeviceLoadsAllThreeEffectsAndTheSharedObjects) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(g_DeviceKind, 7);
  EXPECT_NE(g_LightEffect, nullptr);
  EXPECT_NE(g_ShadowEffect, nullptr);
  EXPECT_NE(g_Effect2D, nullptr);
  EXPECT_NE(g_QuadVertexBuffer, nullptr);
  // The shared 2D target waits for the first draw into it, and is then the screen's size.
  EXPECT_EQ(g_Shared2DTarget, nullptr);
  Begin2D(0, 0);
  End2DTarget(0xFFFFFFFFu);
  ASSERT_NE(g_Shared2DTarget, nullptr);
  EXPECT_EQ(g_Shared2DTarget->width, 1280);
  EXPECT_EQ(g_Shared2DTarget->height, 720);
  // The loading device waits for the first scene that shows the loading screen.
  EXPECT_EQ(g_LoadingDevice, nullptr);
  PrepareLoadingScreen();
  EXPECT_NE(g_LoadingDevice, nullptr);
  EXPECT_NE(g_DebugFonts[0], nullptr);
  EXPECT_EQ(g_DebugFonts[1], nullptr);
}

TEST_F(GameProgTest, WeakBoardIsAWarningOnly) {
  SetDeviceFactory([](const gpu::PresentParams& p, gpu::Device** out) {
    auto* d = static_cast<gpu::NullDevice*>(gpu::CreateNullDevice(p));
    d->SetCaps({0xFFFE0200, 0xFFFF0200, 4096, 4096, false, 64ull << 20});
    *out = d;
    return gpu::kOk;
  });
  ASSERT_TRUE(Start());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].caption, "警告");
}

TEST_F(GameProgTest, NoDeviceShowsTheInitialisationMessage) {
  SetDeviceFactory([](const gpu::PresentParams&, gpu::Device** out) {
    *out = nullptr;
    return gpu::kNotAvailable;
  });
  g_GameProg = new C_GameProg();
  EXPECT_EQ(InitDirect3D(), gpu::kFail);
  EXPECT_TRUE(SawMessage("DirectX3Dの初期化に失敗しました", "ERROR"));
}

TEST_F(GameProgTest, DebugFontSlotsRunOut) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(CreateDebugFont(), 1);
  EXPECT_EQ(CreateDebugFont(), 2);
  EXPECT_EQ(CreateDebugFont(), 3);
  EXPECT_EQ(CreateDebugFont(), -1);
}

TEST_F(GameProgTest, DefaultRenderStatesDifferFor2DAnd3D) {
  ASSERT_TRUE(Start());
  using gpu::RenderState;
  SetDefaultRenderStates(1);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::FogEnable), 0u);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::AlphaRef), 250u);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::AlphaFunc), static_cast<uint32_t>(gpu::CompareFunc::Greater));
  EXPECT_EQ(g_Device->GetRenderState(RenderState::CullMode), static_cast<uint32_t>(gpu::Cull::CounterClockwise));
  EXPECT_EQ(g_Device->GetRenderState(RenderState::StencilEnable), 1u);
  SetDefaultRenderStates(0);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::FogEnable), 1u);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::NormalizeNormals), 1u);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::AlphaTestEnable), 0u);
}

// ---- loss and reset ----

TEST_F(GameProgTest, LostDeviceSkipsDrawingAndOneResetRestoresTheScene) {
  ASSERT_TRUE(Start());
  Create2DTarget();  // as the scene's first draw into it does
  Frame();
  const int presents = Null()->PresentCount();
  g_Device->SimulateDeviceLoss(2);
  Frame();  // lost: the scene neither updates nor draws
  EXPECT_EQ(Null()->PresentCount(), presents);
  for (int i = 0; i < 3 && g_Device->GetSimulatedLoss() != gpu::SimulatedLoss::None; ++i) Frame();
  ASSERT_EQ(g_Device->GetSimulatedLoss(), gpu::SimulatedLoss::None);
  // The render target went before the reset and was made again after it.
  ASSERT_NE(g_Shared2DTarget, nullptr);
  EXPECT_NE(g_Shared2DTarget->texture, nullptr);
  EXPECT_EQ(Null()->CountCalls("Reset 0x0"), 1);
  EXPECT_FALSE(g_DebugFonts[0]->Lost());
  // The scene's 2D states are back.
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::AlphaRef), 250u);
  Frame();
  EXPECT_GT(Null()->PresentCount(), presents);
}

// The shared 2D target costs a screen of colour and depth: a reset must not make one that
// the game never drew into.
TEST_F(GameProgTest, ResetLeavesAnUnusedTargetUnmade) {
  ASSERT_TRUE(Start());
  Frame();
  g_Device->SimulateDeviceLoss(2);
  for (int i = 0; i < 4 && g_Device->GetSimulatedLoss() != gpu::SimulatedLoss::None; ++i) Frame();
  ASSERT_EQ(g_Device->GetSimulatedLoss(), gpu::SimulatedLoss::None);
  EXPECT_EQ(g_Device->TestCooperativeLevel(), gpu::kOk);
  EXPECT_EQ(g_Shared2DTarget, nullptr);
  // The reset succeeded as a whole: the scene draws again.
  const int presents = Null()->PresentCount();
  g_GameProg->ForceDraw();
  Frame();
  EXPECT_EQ(Null()->PresentCount(), presents + 1);
}

TEST_F(GameProgTest, ResetThatFailsFiveTimesIsRetriedNextFrame) {
  ASSERT_TRUE(Start());
  Create2DTarget();
  // A default-pool buffer someone forgot keeps the device from resetting.
  gpu::VertexBuffer* stray = nullptr;
  ASSERT_EQ(g_Device->CreateVertexBuffer(64, 0, gpu::Pool::Default, &stray), gpu::kOk);
  g_Device->SimulateDeviceLoss(1);
  Frame();
  EXPECT_EQ(Null()->CountCalls("Reset 0x8876086c"), 5);
  Frame();
  EXPECT_EQ(Null()->CountCalls("Reset 0x8876086c"), 10);
  EXPECT_EQ(g_Device->TestCooperativeLevel(), gpu::kDeviceNotReset);
  EXPECT_EQ(g_Shared2DTarget, nullptr);  // released, and stays so until the reset succeeds
  stray->Release();
  Frame();
  EXPECT_EQ(g_Device->TestCooperativeLevel(), gpu::kOk);
  EXPECT_NE(g_Shared2DTarget, nullptr);
}

TEST_F(GameProgTest, LoadingDeviceThatWillNotResetDoesNotLeaveTheSceneReleased) {
  ASSERT_TRUE(Start());
  Create2DTarget();
  PrepareLoadingScreen();  // as the first switch into a battle does
  ASSERT_NE(g_LoadingDevice, nullptr);
  gpu::Texture* stuck = nullptr;
  ASSERT_EQ(g_LoadingDevice->CreateTexture(16, 16, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8,
                                           gpu::Pool::Default, &stuck),
            gpu::kOk);
  g_Device->SimulateDeviceLoss(1);
  Frame();
  Frame();
  // The main device is usable, and so is everything the scene needs on it.
  EXPECT_EQ(g_Device->TestCooperativeLevel(), gpu::kOk);
  ASSERT_NE(g_Shared2DTarget, nullptr);
  EXPECT_NE(g_Shared2DTarget->texture, nullptr);
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::AlphaRef), 250u);
  EXPECT_TRUE(g_LoadingDeviceNeedsReset);
  const int presents = Null()->PresentCount();
  // Nothing moves on this screen, so the frame would keep its picture: the draw is what
  // is looked at here.
  g_GameProg->ForceDraw();
  Frame();
  EXPECT_EQ(Null()->PresentCount(), presents + 1);
  // Once the loading device can reset, the next scene switch gets it back.
  stuck->Release();
  g_CurrentScene->requestedNextScene = kSceneGame;
  Frame();
  Frame();
  EXPECT_EQ(g_GameProg->CurrentKind(), kSceneGame);
  EXPECT_FALSE(g_LoadingDeviceNeedsReset);
}

TEST_F(GameProgTest, WindowModeSwitchResetsTheDevicesAndRecordsTheSetting) {
  ASSERT_TRUE(win::InitVideo());
  ASSERT_TRUE(win::CreateMainWindow(1280, 720, false));
  win::ShowMainWindow();
  ASSERT_TRUE(Start());
  Create2DTarget();
  struct Case {
    uint8_t mode;
    const char* flag;
    bool windowed;
  } cases[] = {{0, "f", false}, {1, "t", true}};
  for (const Case& c : cases) {
    const int resets = Null()->CountCalls("Reset 0x0");
    g_WindowMode = c.mode;
    g_WindowModeRequest = 1;
    Frame();
    EXPECT_EQ(g_WindowModeRequest, 0);
    EXPECT_EQ(g_EventMain->GetFlagStr("S_IsWindowScreen"), c.flag);
    EXPECT_EQ(g_Device->GetPresentParams().windowed, c.windowed);
    EXPECT_EQ(Null()->CountCalls("Reset 0x0"), resets + 1);
    EXPECT_NE(g_Shared2DTarget, nullptr);
    win::WindowPlacement wp;
    ASSERT_TRUE(win::GetWindowPlacement(&wp));
    EXPECT_EQ(wp.fullScreen, !c.windowed);
    EXPECT_EQ(wp.bordered, c.windowed);
    EXPECT_EQ(wp.clientWidth, 1280);
    EXPECT_EQ(wp.clientHeight, 720);
  }
  sys::KeepLoadedLibraries();
  delete g_GameProg;
  g_GameProg = nullptr;
  win::DestroyMainWindow();
}

// ---- the fade layer ----

uint32_t FadeLayerAlpha() { return g_FadeLayer->Front()->colour >> 24; }

TEST_F(GameProgTest, FadeStepsBeforeItsFirstDraw) {
  ASSERT_TRUE(Start());
  struct Case {
    int direction;  // -1 in, +1 out
    int ms;
    int frames;
    uint32_t alpha;
    bool visible;
  } cases[] = {
      {-1, 1000, 1, 250, true},   // 983 of 1000 ms left at the first draw
      {-1, 1000, 30, 124, true},  // 490 ms left
      {-1, 1000, 58, 3, true},    // 14 ms left
      {-1, 1000, 59, 0, false},   // done: hidden
      {+1, 1000, 1, 4, true},
      {+1, 0, 1, 255, true},      // a 0 ms fade out covers at once, and stays
      {+1, 100, 10, 255, true},
  };
  for (const Case& c : cases) {
    if (c.direction < 0)
      StartFadeIn(c.ms, 0xFF102030);
    else
      StartFadeOut(c.ms, 0xFF102030);
    for (int i = 0; i < c.frames; ++i) Frame(17);
    EXPECT_EQ(g_Fade.visible != 0, c.visible) << c.direction << " " << c.ms << " " << c.frames;
    if (c.visible) {
      EXPECT_EQ(FadeLayerAlpha(), c.alpha) << c.direction << " " << c.ms << " " << c.frames;
      EXPECT_EQ(g_FadeLayer->Front()->colour & 0xFFFFFF, 0x102030u);
    }
    FinishFade();
    g_Fade = FadeState{};
  }
}

TEST_F(GameProgTest, FadeLayerCoversTheDesignSpaceAndDoesNotStandStillWhileInactive) {
  ASSERT_TRUE(Start());
  StartFadeIn(1000, 0);
  Frame(17);
  Null()->ClearCalls();
  Frame(17);
  EXPECT_EQ(Null()->CountCalls("DrawPrimitiveUP TriangleList 2"), 1);
  LayerPage* p = g_FadeLayer->Front();
  EXPECT_FLOAT_EQ(p->scaleX * p->width, 1280.0f);
  EXPECT_FLOAT_EQ(p->scaleY * p->height, 720.0f);
  // The sprite batch gave back the scene's states: those the layer draw left, with the
  // 3D lighting it had turned off for the 2D layers put back at its end (the batch turns
  // lighting off for its own draw).
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::AlphaRef), 250u);
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::Lighting), 1u);
}

// ---- the sprite batcher ----

TEST_F(GameProgTest, SpriteBatchSetsThePictureStatesAndRestoresThem) {
  ASSERT_TRUE(Start());
  using gpu::RenderState;
  SetDefaultRenderStates(0);
  g_Device->SetRenderState(RenderState::AlphaBlendEnable, false);
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  EXPECT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kInvalidCall);
  struct Want {
    RenderState s;
    uint32_t v;
  } during[] = {
      {RenderState::AlphaBlendEnable, 1},
      {RenderState::SrcBlend, static_cast<uint32_t>(gpu::BlendMode::SrcAlpha)},
      {RenderState::DestBlend, static_cast<uint32_t>(gpu::BlendMode::InvSrcAlpha)},
      {RenderState::AlphaTestEnable, 1},
      {RenderState::AlphaRef, 0},
      {RenderState::AlphaFunc, static_cast<uint32_t>(gpu::CompareFunc::Greater)},
      {RenderState::CullMode, static_cast<uint32_t>(gpu::Cull::None)},
      {RenderState::Lighting, 0},
      {RenderState::FogEnable, 0},
  };
  for (const Want& w : during) EXPECT_EQ(g_Device->GetRenderState(w.s), w.v) << static_cast<int>(w.s);
  EXPECT_EQ(g_Device->GetTextureStageState(0, gpu::StageState::ColorOp), static_cast<uint32_t>(gpu::TextureOp::Modulate));
  EXPECT_EQ(g_Device->GetTextureStageState(0, gpu::StageState::AlphaOp), static_cast<uint32_t>(gpu::TextureOp::Modulate));
  ASSERT_EQ(g_Sprite->End(), gpu::kOk);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::AlphaRef), 250u);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::CullMode), static_cast<uint32_t>(gpu::Cull::CounterClockwise));
  EXPECT_EQ(g_Device->GetRenderState(RenderState::Lighting), 1u);
  EXPECT_EQ(g_Device->GetRenderState(RenderState::FogEnable), 1u);
  EXPECT_EQ(g_Sprite->End(), gpu::kInvalidCall);
}

TEST_F(GameProgTest, SpritesOfOneTextureGoOutInOneDraw) {
  ASSERT_TRUE(Start());
  TexEntry* white = g_TextureFact->Acquire("white.bmp", 1);
  ASSERT_NE(white, nullptr);
  Null()->ClearCalls();
  g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
  for (int i = 0; i < 3; ++i) g_Sprite->Draw(white->texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  EXPECT_EQ(Null()->CountCalls("DrawPrimitiveUP"), 0);
  g_Sprite->End();
  EXPECT_EQ(Null()->CountCalls("DrawPrimitiveUP TriangleList 6"), 1);
  g_TextureFact->Release("white.bmp");
}

// ---- the texture cache ----

TEST_F(GameProgTest, TextureCacheCountsReferencesByName) {
  ASSERT_TRUE(Start());
  gptest::WriteFile(dir_ / "odd.bmp", gptest::SolidBmp(20, 10, 0x00FF00));
  TexEntry* a = g_TextureFact->Acquire("odd.bmp", 1);
  TexEntry* b = g_TextureFact->Acquire("odd.bmp", 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  TexSizeInfo info;
  g_TextureFact->GetInfo("odd.bmp", &info);
  EXPECT_EQ(info.imageWidth, 20);
  EXPECT_EQ(info.imageHeight, 10);
  EXPECT_EQ(info.textureWidth, 32);
  EXPECT_EQ(info.textureHeight, 16);
  EXPECT_FLOAT_EQ(info.uExtent, 20.0f / 32.0f);
  EXPECT_FLOAT_EQ(info.vExtent, 10.0f / 16.0f);
  g_TextureFact->Release("odd.bmp");
  EXPECT_NE(a->texture, nullptr);
  g_TextureFact->Release("odd.bmp");
  EXPECT_EQ(a->texture, nullptr);
  EXPECT_EQ(g_TextureFact->GetInfo("odd.bmp")->imageWidth, 20);  // the record stays
  // Names compare byte for byte.
  EXPECT_EQ(g_TextureFact->Acquire("ODD.bmp", 1), nullptr);
  EXPECT_EQ(g_TextureFact->RefCount("ODD.bmp"), 0);
  const TexSizeInfo* none = g_TextureFact->GetInfo(nullptr);
  EXPECT_EQ(none->imageWidth, 32);
  EXPECT_FLOAT_EQ(none->uExtent, 1.0f);
}

TEST_F(GameProgTest, BrokenPicturesLoadAsNothing) {
  ASSERT_TRUE(Start());
  std::vector<uint8_t> bmp = gptest::SolidBmp(8, 8, 0xFFFFFF);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 100)},
      {"empty.bmp", {}},
      {"text.bmp", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const Case& c : cases) {
    gptest::WriteFile(dir_ / c.name, c.bytes);
    EXPECT_EQ(g_TextureFact->Acquire(c.name, 1), nullptr) << c.name;
    EXPECT_EQ(g_TextureFact->RefCount(c.name), 0) << c.name;
  }
}

}  // namespace
