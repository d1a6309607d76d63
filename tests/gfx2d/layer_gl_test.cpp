// Layers on the real OpenGL device (software rasteriser, offscreen window): the two-page
// blend of the quad path into the shared 2D target and onto the screen against the same
// blend computed on the CPU, the sprite path of a cross-fade, and the shared target
// around a device reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "scene/base_scene.h"
#include "core/render_device.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "layer_fixture.h"
#include "platform/image/png_write.h"
#include "platform/sprite/sprite.h"
#include "support/gl_fixture.h"

namespace {

using layertest::FromArgb;
using layertest::Rgba;
using layertest::ToArgb;

class LayerGl : public layertest::LayerGlTest {
 protected:
  void SetUp() override {
    LayerGlTest::SetUp();
    if (!HasWindow()) return;
    g_Sprite = new gpu::Sprite(g_Device);
    CreateQuadVertexBuffer();
    Create2DTarget();
    // What the scene sets before its 2D pass.
    g_Device->SetRenderState(gpu::RenderState::Lighting, false);
    g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    g_Device->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::CounterClockwise);
  }
  void TearDown() override {
    if (!HasWindow()) return;
    layers_.clear();
    Release2DTarget();
    ReleaseQuadVertexBuffer();
    delete g_Sprite;
    g_Sprite = nullptr;
    LayerGlTest::TearDown();
  }

};


// An 8-bit target keeps each blend's result within 0..1.
Rgba Saturate(const Rgba& c) {
  auto f = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

// What the quad path computes: the source is the texel's colour with its alpha times the
// page's alpha (the texture factor). The old picture (back page) goes on as ONE over
// INVSRCALPHA in colour and alpha; the new one (front page) as SRCALPHA over INVSRCALPHA
// in colour and ONE plus ONE in alpha.
Rgba BlendBack(const Rgba& dst, uint32_t texel, uint32_t pageColour) {
  Rgba s = FromArgb(texel);
  s.a *= (pageColour >> 24) / 255.0;
  return Saturate({s.r + dst.r * (1 - s.a), s.g + dst.g * (1 - s.a), s.b + dst.b * (1 - s.a), s.a + dst.a * (1 - s.a)});
}
Rgba BlendFront(const Rgba& dst, uint32_t texel, uint32_t pageColour) {
  Rgba s = FromArgb(texel);
  s.a *= (pageColour >> 24) / 255.0;
  return Saturate({s.r * s.a + dst.r * (1 - s.a), s.g * s.a + dst.g * (1 - s.a), s.b * s.a + dst.b * (1 - s.a),
                   s.a + dst.a});
}
// The shared target drawn over the screen by the sprite: SRCALPHA over INVSRCALPHA, its
// colour times the tint.
Rgba OverScreen(const Rgba& screen, const Rgba& target, uint32_t tint) {
  const Rgba t = FromArgb(tint);
  const double a = target.a * t.a;
  return {target.r * t.r * a + screen.r * (1 - a), target.g * t.g * a + screen.g * (1 - a),
          target.b * t.b * a + screen.b * (1 - a), a + screen.a * (1 - a)};
}

TEST_F(LayerGl, TwoPageBlendOfTheQuadPathMatchesTheCpu) {
  struct Case {
    const char* what;
    uint32_t targetClear;  // what lies in the 2D target before the layer
    bool back;
    uint32_t backTexel, backColour;
    bool front;
    uint32_t frontTexel, frontColour;
    uint32_t tint;  // End2DTarget's colour
  };
  const Case cases[] = {
      {"front only, opaque", 0x00000000, false, 0, 0, true, 0xFF3060A0, 0xFFFFFFFF, 0xFFFFFFFF},
      {"front only, page alpha", 0x00000000, false, 0, 0, true, 0xFF3060A0, 0x80FFFFFF, 0xFFFFFFFF},
      {"front only over a coloured target", 0x80204060, false, 0, 0, true, 0xC0F08010, 0xA0FFFFFF, 0xFFFFFFFF},
      {"back only", 0x40102030, true, 0xFF60A030, 0x90FFFFFF, false, 0, 0, 0xFFFFFFFF},
      {"cross-fade halfway", 0x00000000, true, 0xFFE02040, 0x7FFFFFFF, true, 0xFF2040E0, 0x7FFFFFFF, 0xFFFFFFFF},
      {"translucent pictures", 0x20FFFFFF, true, 0x80FF0000, 0xFFFFFFFF, true, 0x6000FF00, 0xC0FFFFFF, 0xFFFFFFFF},
      {"tinted target", 0x00000000, true, 0xFF808080, 0xFFFFFFFF, true, 0xFFFFFFFF, 0x40FFFFFF, 0x80FF8040},
  };
  const uint32_t screenClear = 0xFF405060;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePicture("back.png", 16, 16, c.backTexel);
    WritePicture("front.png", 16, 16, c.frontTexel);
    layers_.clear();
    delete g_TextureFact;  // fresh pictures for each case
    g_TextureFact = new C_TextureFact();
    C_BaseCharaLayer* l = MakeLayer("front.png", 0, 0);
    l->Front()->colour = c.frontColour;
    l->Front()->enabled = c.front;
    l->SetPicture("back.png", nullptr, 1);
    l->Back()->colour = c.backColour;
    l->Back()->enabled = c.back;
    // Front page 32 x 16 across the centre (pixels 16..47), back page 16 x 16 to the right
    // of it (pixels 44..59): they overlap in four columns.
    l->Front()->scaleX = 2;
    l->Back()->x = 20;

    g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, screenClear, 1.0f, 0);
    g_Device->BeginScene();
    Begin2D(0, 0);
    g_Device->Clear(gpu::ClearFlags::Target, c.targetClear, 1.0f, 0);
    ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
    l->DrawQuad();
    g_Sprite->End();
    gpu::Surface* target = TargetSurface();
    const int cx = kW / 2, cy = kH / 2;
    // Both pages, the front page alone, the back page alone, neither.
    struct Probe {
      int x, y;
      bool inBack, inFront;
    };
    const Probe probes[] = {{cx + 13, cy, true, true}, {cx - 12, cy, false, true}, {cx + 20, cy + 3, true, false},
                            {2, 2, false, false}};
    Rgba wantTarget[4];
    for (int i = 0; i < 4; ++i) {
      const Probe& p = probes[i];
      Rgba want = FromArgb(c.targetClear);
      if (c.back && p.inBack) want = BlendBack(want, c.backTexel, c.backColour);
      if (c.front && p.inFront) want = BlendFront(want, c.frontTexel, c.frontColour);
      wantTarget[i] = want;
      EXPECT_ARGB_NEAR(Read(target, p.x, p.y), ToArgb(want), 2) << "target at " << p.x << "," << p.y;
    }
    target->Release();
    End2DTarget(c.tint);
    g_Device->EndScene();
    // The target reaches the screen blended by its own alpha (the back buffer keeps no
    // alpha of its own: only colour is compared there).
    for (int i = 0; i < 4; ++i) {
      const uint32_t want = ToArgb(OverScreen(FromArgb(screenClear), wantTarget[i], c.tint));
      EXPECT_ARGB_NEAR(Read(nullptr, probes[i].x, probes[i].y) | 0xFF000000u, want | 0xFF000000u, 2)
          << "screen at " << probes[i].x << "," << probes[i].y;
    }
  }
}

// The quad path leaves the batcher's blending as it found it, so pictures after a layer
// whose front page is invisible still blend by their alpha.
TEST_F(LayerGl, QuadPathRestoresTheBlendFactors) {
  WritePicture("p.png", 16, 16, 0xFFFFFFFF);
  C_BaseCharaLayer* l = MakeLayer("p.png", 0, 0);
  l->SetPicture("p.png", nullptr, 1);
  l->Back()->enabled = 1;
  l->Front()->enabled = 0;
  Begin2D(0, 1);
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  const uint32_t src = g_Device->GetRenderState(gpu::RenderState::SrcBlend);
  const uint32_t fvf = g_Device->GetVertexFormat();
  l->DrawQuad();
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::SrcBlend), src);
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::SeparateAlphaBlendEnable), 0u);
  EXPECT_EQ(g_Device->GetVertexFormat(), fvf);
  g_Sprite->End();
}

// During a cross-fade the sprite path draws the old picture opaque under the new one.
TEST_F(LayerGl, CrossFadeDrawsTheOldPictureOpaqueUnderTheNewOne) {
  WritePicture("old.png", 16, 16, 0xFFE00000);
  WritePicture("new.png", 16, 16, 0xFF0000E0);
  C_BaseCharaLayer* l = MakeLayer("old.png", 0, 0);
  g_NowMs = 50000;
  l->CrossFadePicture(500, "new.png");
  l->Tick();
  g_NowMs += 250;
  l->Tick();
  ASSERT_EQ(l->Front()->Alpha(), 127u);
  ASSERT_EQ(l->Back()->Alpha(), 127u);
  const uint32_t screen = 0xFF00FF00;
  auto drawn = [&] {
    g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, screen, 1.0f, 0);
    g_Device->BeginScene();
    g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
    l->DrawPages(0.5f);
    g_Sprite->End();
    g_Device->EndScene();
    return Read(nullptr, kW / 2, kH / 2) | 0xFF000000u;
  };
  // Old red at full strength, new blue over it at 127: no green of the screen shows.
  const Rgba half = BlendFront(FromArgb(0xFFE00000), 0xFF0000E0, 0x7FFFFFFF);
  EXPECT_ARGB_NEAR(drawn(), ToArgb(half) | 0xFF000000u, 2);
  // Once the front fade is over, the old picture is gone.
  g_NowMs += 250;
  l->Tick();
  EXPECT_EQ(l->Back()->texture, nullptr);
  EXPECT_ARGB_NEAR(drawn(), 0xFF0000E0u, 1);
}

// A picture whose size is no power of two is stretched over a larger texture; each of
// the three drawing paths still puts it over the rectangle the hit test uses.
TEST_F(LayerGl, EveryPathPlacesThePictureOverItsHitRectangle) {
  WritePicture("odd.png", 40, 20, 0xFFE0A020);  // texture 64 x 32
  C_BaseCharaLayer* l = MakeLayer("odd.png", 4, 2);
  ASSERT_EQ(l->Front()->Size().textureWidth, 64);
  // On the screen: x 16..55, y 16..35 (centred coordinates -16..23, -8..11).
  ASSERT_TRUE(l->HitTest(-16, -8));
  ASSERT_TRUE(l->HitTest(24, 12));
  ASSERT_FALSE(l->HitTest(25, 12));
  const uint32_t screen = 0xFF102030;
  enum Path { kSprite, kPages, kQuad };
  for (Path path : {kSprite, kPages, kQuad}) {
    SCOPED_TRACE(path == kSprite ? "Draw" : path == kPages ? "DrawPages" : "DrawQuad");
    g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, screen, 1.0f, 0);
    g_Device->BeginScene();
    Begin2D(0, 1);
    g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
    if (path == kSprite) l->Draw();
    if (path == kPages) l->DrawPages(0.5f);
    if (path == kQuad) l->DrawQuad();
    g_Sprite->End();
    g_Device->EndScene();
    // Inside along every edge, and just outside it.
    const int inside[][2] = {{17, 17}, {54, 17}, {17, 34}, {54, 34}, {35, 25}};
    const int outside[][2] = {{14, 25}, {57, 25}, {35, 14}, {35, 37}};
    for (const auto& p : inside) EXPECT_ARGB_NEAR(Read(nullptr, p[0], p[1]) | 0xFF000000u, 0xFFE0A020u, 2) << p[0] << "," << p[1];
    for (const auto& p : outside) EXPECT_ARGB_NEAR(Read(nullptr, p[0], p[1]) | 0xFF000000u, screen, 2) << p[0] << "," << p[1];
  }
}

// A page's texture-coordinate transform picks a part of its texture for the quad (the
// right half here) and applies to that draw only.
TEST_F(LayerGl, QuadPathAppliesThePagesTextureTransform) {
  std::vector<uint32_t> px(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) px[y * 16 + x] = x < 8 ? 0xFFE00000u : 0xFF0000E0u;
  WritePicturePixels("halves.png", 16, 16, px);
  C_BaseCharaLayer* l = MakeLayer("halves.png", 0, 0);
  l->Front()->scaleX = l->Front()->scaleY = 2;  // 32 x 32 over pixels 16..47, 8..39
  auto draw = [&] {
    g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
    Begin2D(0, 1);
    g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
    l->DrawQuad();
    g_Sprite->End();
  };
  draw();
  EXPECT_ARGB_NEAR(Read(nullptr, 20, 24) | 0xFF000000u, 0xFFE00000u, 2);
  EXPECT_ARGB_NEAR(Read(nullptr, 43, 24) | 0xFF000000u, 0xFF0000E0u, 2);
  l->Front()->uvTransform = 1;
  l->Front()->uvScaleU = 0.5f;
  l->Front()->uvOffsetU = 0.5f;
  draw();
  EXPECT_ARGB_NEAR(Read(nullptr, 20, 24) | 0xFF000000u, 0xFF0000E0u, 2);
  EXPECT_ARGB_NEAR(Read(nullptr, 43, 24) | 0xFF000000u, 0xFF0000E0u, 2);
  EXPECT_EQ(g_Device->GetTextureStageState(0, gpu::StageState::TextureTransformFlags),
            static_cast<uint32_t>(gpu::TextureTransform::Disable));
}

// Begin2D redirects into the target once: a second Begin2D before End2DTarget keeps the
// device's own surfaces for the restore. The y-up space carries the eye's offset, the
// y-down space none.
TEST_F(LayerGl, BeginAndEndOfThe2DTarget) {
  gpu::Surface* back = nullptr;
  ASSERT_EQ(g_Device->GetBackBuffer(&back), gpu::kOk);
  Begin2D(0, 0);
  Begin2D(0, 0);
  gpu::Surface* now = nullptr;
  ASSERT_EQ(g_Device->GetRenderTarget(0, &now), gpu::kOk);
  EXPECT_NE(now, back);
  now->Release();
  End2DTarget(0xFFFFFFFF);
  ASSERT_EQ(g_Device->GetRenderTarget(0, &now), gpu::kOk);
  EXPECT_EQ(now, back);
  now->Release();
  back->Release();

  gpu::Matrix view, proj;
  Begin2D(1, 1);
  g_Device->GetTransform(gpu::TransformKind::View, &view);
  g_Device->GetTransform(gpu::TransformKind::Projection, &proj);
  EXPECT_FLOAT_EQ(view(3, 2), 10.0f);  // eye at z -10
  EXPECT_FLOAT_EQ(proj(1, 1), 2.0f / kH);  // y up
  Begin2D(0, 1);
  g_Device->GetTransform(gpu::TransformKind::View, &view);
  g_Device->GetTransform(gpu::TransformKind::Projection, &proj);
  EXPECT_FLOAT_EQ(view(3, 2), 0.0f);
  EXPECT_FLOAT_EQ(proj(1, 1), -2.0f / kH);  // y down
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::SrcBlend), static_cast<uint32_t>(gpu::BlendMode::SrcAlpha));
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::DestBlend), static_cast<uint32_t>(gpu::BlendMode::InvSrcAlpha));
}

// The scene's background goes through the shared 2D target in one piece: after the 2D
// draw the target holds the picture (and nothing where the picture is not), and the
// screen shows it over the clear colour.
TEST_F(LayerGl, TheSceneDrawsItsBackgroundThroughTheSharedTarget) {
  // A picture composed of a yellow base and a red part in its left half.
  WritePicture("bg.png", 16, 16, 0xFFFFFF00);
  WritePicture("red.png", 4, 16, 0xFFFF0000);
  auto scene = std::make_unique<C_BaseScene>(kSceneTitle);
  auto* bg = new C_BaseCharaLayer();
  bg->ComposePictureParts("bg.png", {"red.png"}, {{0, 0}}, 0);
  bg->Front()->enabled = 1;
  scene->pictures.background = bg;  // the scene owns it
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000080, 1.0f, 0);
  g_Device->BeginScene();
  scene->Draw2DLayers(true);
  g_Device->EndScene();
  gpu::Surface* target = TargetSurface();
  EXPECT_ARGB_NEAR(Read(target, kW / 2, kH / 2), 0xFFFFFF00u, 1);
  EXPECT_EQ(Read(target, 1, 1), 0u);
  target->Release();
  EXPECT_ARGB_NEAR(Read(nullptr, kW / 2, kH / 2) | 0xFF000000u, 0xFFFFFF00u, 1);
  EXPECT_ARGB_NEAR(Read(nullptr, kW / 2 - 7, kH / 2) | 0xFF000000u, 0xFFFE0000u, 1);
  EXPECT_ARGB_NEAR(Read(nullptr, 1, 1) | 0xFF000000u, 0xFF000080u, 1);
  std::vector<uint32_t> shot;
  uint32_t w = 0, h = 0;
  ASSERT_EQ(g_Device->ReadBackBuffer(&shot, &w, &h), gpu::kOk);
  const std::string path = std::string(ORVANTA_BINARY_DIR) + "/composed_background.png";
  EXPECT_TRUE(img::WritePng(path, shot.data(), int(w), int(h), int(w))) << path;
  // The device draws into its own target again.
  gpu::Surface* back = nullptr;
  gpu::Surface* now = nullptr;
  ASSERT_EQ(g_Device->GetBackBuffer(&back), gpu::kOk);
  ASSERT_EQ(g_Device->GetRenderTarget(0, &now), gpu::kOk);
  EXPECT_EQ(now, back);
  now->Release();
  back->Release();
}

// The shared target is a default-pool render target: a reset is refused while it lives,
// the scene's release lets the reset through, and the restore makes a target that draws.
TEST_F(LayerGl, SharedTargetAroundADeviceReset) {
  ASSERT_NE(g_Shared2DTarget, nullptr);
  EXPECT_EQ(g_Shared2DTargetCreated, 1);
  const int base = g_Device->DefaultPoolResourceCount();
  EXPECT_GE(base, 2);  // the target's texture and its depth surface
  Create2DTarget();    // a second call keeps the one target
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), base);

  g_Device->SimulateDeviceLoss(1);
  EXPECT_EQ(g_Device->TestCooperativeLevel(), gpu::kDeviceLost);
  EXPECT_EQ(g_Device->TestCooperativeLevel(), gpu::kDeviceNotReset);
  const gpu::PresentParams params = g_Device->GetPresentParams();
  EXPECT_EQ(g_Device->Reset(params), gpu::kInvalidCall);

  // A target left redirected when the loss came still gives the device its own surfaces
  // back on release.
  Begin2D(0, 0);
  auto scene = std::make_unique<C_BaseScene>(kSceneTitle);
  g_CurrentScene = scene.get();
  g_PresentParams = params;
  EXPECT_EQ(ResetDevice(g_CurrentScene), gpu::kOk);  // release, reset, restore
  g_CurrentScene = nullptr;
  // The scene's own windows (its text pop-up) hold targets of the device too; they go
  // with the scene.
  scene.reset();
  EXPECT_EQ(g_Device->TestCooperativeLevel(), gpu::kOk);
  ASSERT_NE(g_Shared2DTarget, nullptr);
  ASSERT_NE(g_Shared2DTarget->texture, nullptr);
  EXPECT_EQ(g_Shared2DTarget->width, static_cast<int32_t>(kW));

  // The new target works: a picture drawn into it reaches the screen.
  WritePicture("p.png", 16, 16, 0xFFFFFF00);
  C_BaseCharaLayer* l = MakeLayer("p.png", 0, 0);
  g_Device->SetRenderState(gpu::RenderState::Lighting, false);
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000080, 1.0f, 0);
  g_Device->BeginScene();
  Begin2D(0, 0);
  g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
  l->DrawQuad();
  g_Sprite->End();
  End2DTarget(0xFFFFFFFF);
  g_Device->EndScene();
  EXPECT_ARGB_NEAR(Read(nullptr, kW / 2, kH / 2) | 0xFF000000u, 0xFFFFFF00u, 1);
  EXPECT_ARGB_NEAR(Read(nullptr, 1, 1) | 0xFF000000u, 0xFF000080u, 1);

  // Released for good, the reset goes through without a scene.
  Release2DTarget();
  EXPECT_EQ(g_Shared2DTarget, nullptr);
  EXPECT_EQ(g_Shared2DTargetCreated, 0);
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), base - 2);
  EXPECT_EQ(g_Device->Reset(params), gpu::kOk);
}

}  // namespace
