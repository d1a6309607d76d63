// Deformable pictures on the real OpenGL device (software rasteriser, offscreen window):
// the three passes of a cross-fade with a back mesh against the same blend computed on the
// CPU, the culling and depth test a mesh is drawn with, and the parts of an event picture
// assembled in the shared target and tinted once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "layer_fixture.h"
#include "platform/sprite/sprite.h"
#include "sldt_fixture.h"
#include "support/gl_fixture.h"

namespace {

using layertest::FromArgb;
using layertest::Rgba;
using layertest::ToArgb;

class SolidGl : public layertest::LayerGlTest {
 protected:
  void SetUp() override {
    LayerGlTest::SetUp();
    if (!HasWindow()) return;
    sldttest::ResetMotionGlobals();
    g_Sprite = new gpu::Sprite(g_Device);
    CreateQuadVertexBuffer();
    Create2DTarget();
    // What the scene sets before its 2D pass; the mesh draw sets its own culling and depth.
    g_Device->SetRenderState(gpu::RenderState::Lighting, false);
    g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    g_Device->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
    g_Device->SetRenderState(gpu::RenderState::ZEnable, false);
  }
  void TearDown() override {
    if (!HasWindow()) return;
    event_.reset();
    charas_.clear();
    Release2DTarget();
    ReleaseQuadVertexBuffer();
    delete g_Sprite;
    g_Sprite = nullptr;
    LayerGlTest::TearDown();
  }

  C_SolidCharaLayer* MakeChara() {
    charas_.push_back(std::make_unique<C_SolidCharaLayer>());
    return charas_.back().get();
  }
  // The layer drawn as the scene draws stand characters, into the shared target.
  void DrawIntoTarget(C_SolidCharaLayer* l) {
    g_Device->BeginScene();
    Begin2D(1, 0);
    SetBlendTextureStages();
    l->DrawPages(0);
    ResetTextureStages();
  }
  void EndTarget() {
    End2DTarget(0xFFFFFFFF);
    g_Device->EndScene();
  }

  std::vector<std::unique_ptr<C_SolidCharaLayer>> charas_;
  std::unique_ptr<C_SolidEventLayer> event_;
};

// An 8-bit target holds each pass's result rounded.
Rgba Stored(const Rgba& c) { return FromArgb(ToArgb(c)); }

// The stand characters' texture stage: the texel's colour over the vertex colour by the
// texel's alpha; alpha is texel times vertex.
Rgba StageOut(uint32_t texel, uint32_t vertex) {
  const Rgba t = FromArgb(texel), v = FromArgb(vertex);
  return {t.r * t.a + v.r * (1 - t.a), t.g * t.a + v.g * (1 - t.a), t.b * t.a + v.b * (1 - t.a), t.a * v.a};
}
enum class AlphaMode { ZeroZero, OneZero, OneOne };
// Colour SRCALPHA over INVSRCALPHA; alpha as the pass says.
Rgba Pass(const Rgba& dst, const Rgba& s, AlphaMode mode) {
  Rgba o{s.r * s.a + dst.r * (1 - s.a), s.g * s.a + dst.g * (1 - s.a), s.b * s.a + dst.b * (1 - s.a), 0};
  o.a = mode == AlphaMode::ZeroZero ? 0 : mode == AlphaMode::OneZero ? s.a : std::min(1.0, s.a + dst.a);
  return Stored(o);
}

TEST_F(SolidGl, ACrossFadeWithABackMeshBlendsInThreePasses) {
  struct Case {
    const char* what;
    uint32_t frontTexel, backTexel;
    uint32_t elapsedMs;  // of a 1000 ms cross-fade
  };
  const Case cases[] = {
      {"halfway, opaque pictures", 0xFFE06020, 0xFF2040C0, 500},
      {"early, translucent front", 0x80E06020, 0xFF2040C0, 250},
      {"late, both translucent", 0xC0208040, 0x6090F010, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    charas_.clear();
    delete g_TextureFact;
    g_TextureFact = new C_TextureFact();
    WritePicture("back.png", 8, 8, c.backTexel);
    WritePicture("front.png", 16, 16, c.frontTexel);
    C_SolidCharaLayer* l = MakeChara();
    l->LoadStandChara("back.sldt", nullptr, 0, 0, 0, {}, {}, 0, nullptr);
    l->Update(0);
    l->LoadStandChara("front.sldt", nullptr, 0, 0, 1000, {}, {}, 0, nullptr);
    l->Update(0);  // the fade's clock starts at its first step
    g_NowMs += c.elapsedMs;
    l->Update(0);
    const uint32_t frontColour = l->Front()->colour, backColour = l->Back()->colour;
    ASSERT_GT(frontColour >> 24, 0u);
    ASSERT_GT(backColour >> 24, 0u);
    ASSERT_TRUE(l->IsBackPageShown());

    DrawIntoTarget(l);
    gpu::Surface* target = TargetSurface();
    const Rgba f = StageOut(c.frontTexel, frontColour), b = StageOut(c.backTexel, backColour);
    Rgba want{0, 0, 0, 0};
    want = Pass(want, f, AlphaMode::ZeroZero);
    want = Pass(want, b, AlphaMode::OneZero);
    want = Pass(want, f, AlphaMode::OneOne);
    EXPECT_ARGB_NEAR(Read(target, kW / 2, kH / 2), ToArgb(want), 3) << "both pictures";
    // The front picture is 16 pixels wide, the old one 8: beside the old one the front
    // picture's two passes lie over each other alone.
    Rgba frontOnly = Pass(Pass({0, 0, 0, 0}, f, AlphaMode::ZeroZero), f, AlphaMode::OneOne);
    EXPECT_ARGB_NEAR(Read(target, kW / 2 - 6, kH / 2), ToArgb(frontOnly), 3) << "front picture only";
    // Outside both pictures the target stays clear.
    EXPECT_ARGB_NEAR(Read(target, 2, 2), 0u, 0);
    target->Release();
    EndTarget();
  }
}

TEST_F(SolidGl, MeshesCullCounterClockwiseFacesAndTestDepth) {
  // Left half of the picture red, right half green: the uvs pick a colour per triangle.
  std::vector<uint32_t> px(32 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) px[y * 32 + x] = x < 16 ? 0xFFFF0000 : 0xFF00FF00;
  WritePicturePixels("rg.png", 32, 16, px);
  sldttest::Mesh m;
  m.shakeRate = 1.0f;
  m.picture = "rg.png";
  auto tri = [&](float ax, float ay, float bx, float by, float cx, float cy, float z, float u) {
    const int base = static_cast<int>(m.positions.size() / 3);
    for (float v : {ax, ay, z, bx, by, z, cx, cy, z}) m.positions.push_back(v);
    for (int i = 0; i < 3; ++i) {
      m.uvs.push_back(u);
      m.uvs.push_back(0.5f);
      m.weights.push_back(0);
      m.indices.push_back(base + i);
    }
  };
  // Top left: clockwise on the screen (y up), shown. Top right: the mirror image,
  // counter-clockwise, culled.
  tri(-1, 0.25f, -1, 1, -0.25f, 0.25f, 0, 0.25f);
  tri(1, 0.25f, 1, 1, 0.25f, 0.25f, 0, 0.25f);
  // Bottom: a near red triangle, then the same far and green; the far one loses.
  tri(-1, -1, -1, -0.25f, 1, -1, -5, 0.25f);
  tri(-1, -1, -1, -0.25f, 1, -1, 5, 0.75f);
  WriteText("rg.sldt", sldttest::Text(m));
  C_SolidCharaLayer* l = MakeChara();
  l->LoadStandChara("rg.sldt", nullptr, 0, 0, 0, {}, {}, 0, nullptr);
  l->Update(0);
  ASSERT_EQ(l->FrontMesh()->vertexCount, 12);
  DrawIntoTarget(l);
  // The mesh spans 32 x 32 pixels around the centre (half the larger side is 16).
  gpu::Surface* target = TargetSurface();
  EXPECT_ARGB_NEAR(Read(target, 19, 17), 0xFFFF0000u, 2) << "clockwise face";
  EXPECT_ARGB_NEAR(Read(target, 44, 17), 0x00000000u, 0) << "counter-clockwise face";
  EXPECT_ARGB_NEAR(Read(target, 22, 37), 0xFFFF0000u, 2) << "nearer face drawn first";
  target->Release();
  EndTarget();
  // The device's own states are back as the scene left them.
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::CullMode), static_cast<uint32_t>(gpu::Cull::None));
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::ZEnable), 0u);
}

TEST_F(SolidGl, APictureOnItsFlatQuadStandsUprightAndUnmirrored) {
  // Top left red, top right green, bottom blue.
  std::vector<uint32_t> px(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) px[y * 16 + x] = y >= 8 ? 0xFF0000FF : x < 8 ? 0xFFFF0000 : 0xFF00FF00;
  WritePicturePixels("up.png", 16, 16, px);
  C_SolidCharaLayer* l = MakeChara();
  l->LoadStandChara("up.sldt", nullptr, 0, 0, 0, {}, {}, 0, nullptr);
  l->Front()->x = -10;  // screen pixels right of the centre, y down
  l->Front()->y = 5;
  l->Update(0);
  DrawIntoTarget(l);
  gpu::Surface* target = TargetSurface();
  const int cx = kW / 2 - 10, cy = kH / 2 + 5;
  EXPECT_ARGB_NEAR(Read(target, cx - 4, cy - 4), 0xFFFF0000u, 2);
  EXPECT_ARGB_NEAR(Read(target, cx + 3, cy - 4), 0xFF00FF00u, 2);
  EXPECT_ARGB_NEAR(Read(target, cx, cy + 4), 0xFF0000FFu, 2);
  target->Release();
  EndTarget();
}

TEST_F(SolidGl, AnEventPictureIsAssembledAndThenFadedAsOnePicture) {
  sldttest::Mesh q = sldttest::Quad();
  q.picture = "ev01.png";
  WriteText("ev01.sldt", sldttest::Text(q));
  q.picture = "ev01_l1.png";
  WriteText("ev01_l1.sldt", sldttest::Text(q));
  WritePicture("ev01.png", 16, 16, 0xFFFF0000);
  WritePicture("ev01_l1.png", 8, 8, 0xFF00FF00);
  C_SolidCharaLayer* slots = new C_SolidCharaLayer[2];
  event_ = std::make_unique<C_SolidEventLayer>();
  event_->CreateParts(slots, 2);
  event_->LoadParts("ev01.sldt", 0, nullptr);
  event_->Update(0);
  // The event picture fading: part 0's alpha is the picture's.
  for (C_SolidCharaLayer* p : event_->parts) p->Front()->colour = 0x80FFFFFF;
  event_->Update(0);
  const uint32_t screen = 0xFF0000FF;
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, screen, 1.0f, 0);
  g_Device->BeginScene();
  event_->Draw();
  g_Device->EndScene();
  const double a = 0x80 / 255.0;
  auto over = [&](uint32_t part) {
    const Rgba p = FromArgb(part), s = FromArgb(screen);
    return ToArgb({p.r * a + s.r * (1 - a), p.g * a + s.g * (1 - a), p.b * a + s.b * (1 - a), 1});
  };
  // Where the layer covers the base, only the layer shows: the base does not show through.
  EXPECT_ARGB_NEAR(Read(nullptr, kW / 2, kH / 2) | 0xFF000000u, over(0xFF00FF00), 3);
  EXPECT_ARGB_NEAR(Read(nullptr, kW / 2 - 6, kH / 2) | 0xFF000000u, over(0xFFFF0000), 3);
  EXPECT_ARGB_NEAR(Read(nullptr, 2, 2) | 0xFF000000u, screen, 1);
  event_.reset();
  delete[] slots;
}

}  // namespace
