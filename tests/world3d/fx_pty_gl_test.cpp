// Particles on the real GL device against the same blend computed here: alpha, additive
// and reverse-subtractive particles over a known background through the fixed-function
// stages, and the battle's effect pass with the scene's fog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chara3d/camera.h"
#include "chara3d/my_hierarchy.h"
#include "core/render_device.h"
#include "support/model_gl_fixture.h"
#include "world3d/fx_pty.h"
#include "world3d/scene_conf.h"

namespace {

using gpu::RenderState;
using testsupport::OrthoLH;

// Every atlas texel: the particle colour is modulated by it.
constexpr uint32_t kTexel = 0xFFC0E0FFu;
constexpr uint32_t kBackground = 0xFF406080u;

float Channel(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; }

// The colour a particle puts out: each channel as the vertex byte it becomes (held to
// 0..1, truncated to 1/255) times the texel.
struct Rgba {
  float r, g, b, a;
};
float VertexChannel(float v) { return std::floor(std::clamp(v, 0.0f, 1.0f) * 255) / 255; }
Rgba Source(const gpu::Color4& c) {
  return {VertexChannel(c.r) * Channel(kTexel, 16), VertexChannel(c.g) * Channel(kTexel, 8),
          VertexChannel(c.b) * Channel(kTexel, 0), VertexChannel(c.a) * Channel(kTexel, 24)};
}

uint32_t Rgb(float r, float g, float b) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

uint32_t Blend(int mode, const Rgba& s, uint32_t dst) {
  const float d[3] = {Channel(dst, 16), Channel(dst, 8), Channel(dst, 0)};
  const float src[3] = {s.r, s.g, s.b};
  float o[3];
  for (int k = 0; k < 3; ++k) {
    switch (mode) {
      case kFxBlendAlpha: o[k] = src[k] * s.a + d[k] * (1 - s.a); break;
      case kFxBlendAdditive: o[k] = d[k] + src[k] * s.a; break;
      default: o[k] = d[k] - src[k] * s.a; break;
    }
  }
  return Rgb(o[0], o[1], o[2]);
}

// The real device as the engine's (ModelGlTest puts it in g_Device).
class FxPtyGlTest : public testsupport::ModelGlTest {
 protected:
  void SetUp() override {
    ModelGlTest::SetUp();
    if (HasFatalFailure()) return;
    savedBoard_ = g_BillboardMatrix;
    g_BillboardMatrix = m3d::Mat4{};
    std::vector<uint32_t> texels(512 * 512, kTexel);
    ASSERT_EQ(gpu::CreateTextureFromArgb(dev(), 512, 512, 1, texels.data(), 512 * 4, &atlas_), gpu::kOk);
  }
  void TearDown() override {
    if (atlas_) atlas_->Release();
    g_BillboardMatrix = savedBoard_;
    ModelGlTest::TearDown();
  }

  // The battle's fixed-function particle states: its defaults, then no lighting, no fog
  // and no depth writes.
  void BeginBattleFrame() {
    SetDefaultRenderStates(0);
    dev()->SetRenderState(RenderState::Lighting, false);
    dev()->SetRenderState(RenderState::FogEnable, false);
    dev()->SetRenderState(RenderState::ZWriteEnable, false);
    dev()->SetTransform(gpu::TransformKind::View, gpu::Matrix::Identity());
    dev()->SetTransform(gpu::TransformKind::Projection, OrthoLH(64, 48, 0, 100));
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kBackground, 1, 0);
    dev()->BeginScene();
  }

  // An emitter of the type whose particle 0 alone is alive: a 20-pixel square at depth z
  // in the middle of the view, of the given colour.
  void OneParticle(C_FxPty* e, int type, const gpu::Color4& colour, float z) {
    StartFxEmitter(e, type);
    e->atlasTexture = atlas_;
    for (FxParticle& p : e->particles) p.state = kFxFinished;
    FxParticle& p = e->particles[0];
    p.state = kFxAlive;
    p.visible = 1;
    p.colour = colour;
    p.world = m3d::Scaling(20 / 0.4f, 20 / 0.4f, 1) * m3d::Translation(0, 0, z);
  }
  void Done(C_FxPty* e) { e->atlasTexture = nullptr; }  // the test's texture, not a reference

  uint32_t Centre() const { return Pixel(32, 24) | 0xFF000000u; }

  fx::Effect* LoadLightEffect() { return BuildDemoEffect("baseLightShader.fx"); }

  gpu::Texture* atlas_ = nullptr;
  m3d::Mat4 savedBoard_;
};

TEST_F(FxPtyGlTest, EachBlendModeMatchesItsBlendComputedHere) {
  struct Case {
    int type;  // 0 alpha, 1 additive, 6 reverse subtractive
    gpu::Color4 colour;
  } cases[] = {
      {0, {1.0f, 0.5f, 0.25f, 0.6f}},
      {0, {0.2f, 0.9f, 0.4f, 1.0f}},
      {1, {0.4f, 0.15f, 0.01f, 0.9f}},
      {1, {0.8f, 0.8f, 0.8f, 0.5f}},
      {6, {0.25f, 0.7f, 0.2f, 0.3f}},
      {6, {0.5f, 0.1f, 0.9f, 1.0f}},
      // Faded below zero: nothing is drawn (a wrapped alpha would paint it at full).
      {0, {1.0f, 1.0f, 1.0f, -0.45f}},
      {1, {0.9f, 0.9f, 0.9f, -0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " alpha " + std::to_string(c.colour.a));
    C_FxPty e;
    OneParticle(&e, c.type, c.colour, 5);
    BeginBattleFrame();
    DrawFxEmitter(&e);
    dev()->EndScene();
    EXPECT_ARGB_NEAR(Centre(), Blend(e.blendMode, Source(c.colour), kBackground), 3);
    EXPECT_ARGB_NEAR(Pixel(4, 4) | 0xFF000000u, kBackground, 0);  // outside the quad
    EXPECT_EQ(dev()->GetRenderState(RenderState::BlendOp), static_cast<uint32_t>(gpu::BlendOperation::Add));
    Done(&e);
  }
}

TEST_F(FxPtyGlTest, OverlappingParticlesBlendInTheirOrder) {
  // Particle 1 goes over particle 0, whatever the depth: alpha blending is not symmetric.
  C_FxPty e;
  OneParticle(&e, 0, {1.0f, 0.2f, 0.1f, 0.5f}, 5);
  FxParticle& second = e.particles[1];
  second = e.particles[0];
  second.colour = {0.1f, 0.3f, 1.0f, 0.7f};
  second.world = m3d::Scaling(20 / 0.4f, 20 / 0.4f, 1) * m3d::Translation(0, 0, 8);
  BeginBattleFrame();
  DrawFxEmitter(&e);
  dev()->EndScene();
  const uint32_t under = Blend(kFxBlendAlpha, Source(e.particles[0].colour), kBackground);
  EXPECT_ARGB_NEAR(Centre(), Blend(kFxBlendAlpha, Source(second.colour), under), 3);
  Done(&e);
}

TEST_F(FxPtyGlTest, TheRollTurnsTheQuadAboutTheViewAxis) {
  // A 40 x 4 bar turned a quarter stands upright: lit above the centre, not beside it.
  C_FxPty e;
  OneParticle(&e, 0, {1, 1, 1, 1}, 5);
  e.particles[0].world = m3d::Scaling(40 / 0.4f, 4 / 0.4f, 1) * m3d::RotationZ(m3d::kPi / 2) * m3d::Translation(0, 0, 5);
  BeginBattleFrame();
  DrawFxEmitter(&e);
  dev()->EndScene();
  const uint32_t lit = Blend(kFxBlendAlpha, Source({1, 1, 1, 1}), kBackground);
  EXPECT_ARGB_NEAR(Pixel(32, 10) | 0xFF000000u, lit, 3);
  EXPECT_ARGB_NEAR(Pixel(14, 24) | 0xFF000000u, kBackground, 0);
  Done(&e);
}

TEST_F(FxPtyGlTest, TheEffectPassFogsParticlesByTheirDistance) {
  fx::Effect* light = LoadLightEffect();
  ASSERT_NE(light, nullptr);
  C_SceneConf conf;
  struct Case {
    uint32_t fog;
    float start, end, z;
    int type;
    gpu::Color4 colour;
  } cases[] = {
      {0xFFC8C8E6u, 1, 30, 15.5f, 0, {0.9f, 0.3f, 0.1f, 1.0f}},  // half way into the fog
      {0xFF204060u, 10, 25, 5, 0, {0.9f, 0.3f, 0.1f, 1.0f}},      // nearer than its start
      {0xFF204060u, 10, 25, 31, 0, {0.9f, 0.3f, 0.1f, 1.0f}},     // beyond its end
      {0xFF102040u, 0, 40, 10, 1, {0.5f, 0.6f, 0.2f, 0.8f}},      // additive, a quarter in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("z " + std::to_string(c.z));
    conf.SetFog(c.fog, c.start, c.end);
    C_FxPty e;
    OneParticle(&e, c.type, c.colour, c.z);
    BeginBattleFrame();
    // The battle hands the scene's fog to the effect as a line in view depth.
    const float range = conf.fogEnd - conf.fogStart;
    const float vecFog[4] = {conf.fogEnd / range, -1 / range, 0, 0};
    light->SetVector("vecFog", vecFog);
    light->SetInt("colorFogInt", static_cast<int32_t>(conf.fogColour));
    light->SetBool("bFogEnable", true);
    light->SetBool("bAlphaTestEnable", false);
    light->SetMatrix("matCamView", gpu::Matrix::Identity());
    light->SetMatrix("matCamProj", OrthoLH(64, 48, 0, 100));
    uint32_t passes = 0;
    light->Begin(&passes, 0);
    light->BeginPass(9);
    DrawFxEmitterWithEffect(&e, light);
    light->EndPass();
    light->End();
    dev()->EndScene();
    const float f = std::clamp((c.end - c.z) / (c.end - c.start), 0.0f, 1.0f);
    Rgba s = Source(c.colour);
    s.r = f * s.r + (1 - f) * Channel(c.fog, 16);
    s.g = f * s.g + (1 - f) * Channel(c.fog, 8);
    s.b = f * s.b + (1 - f) * Channel(c.fog, 0);
    EXPECT_ARGB_NEAR(Centre(), Blend(e.blendMode, s, kBackground), 3);
    Done(&e);
  }
  light->Release();
}

}  // namespace
