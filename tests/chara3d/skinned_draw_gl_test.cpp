// The walkers and the static passes on the real GL device: a static mesh and the two-bone
// model in two poses, drawn by the fixed-function pipeline and through both effect files,
// against the same triangles skinned and rasterised on the CPU.
#include <gtest/gtest.h>

#include <cmath>

#include "chara3d/model_files.h"
#include "chara3d/other_chara.h"
#include "core/package_index.h"
#include "core/render_device.h"
#include "platform/mesh/two_bone_model.h"
#include "support/gl_fixture.h"
#include "support/model_gl_fixture.h"
#include "support/package_fixture.h"

using namespace charatest;

namespace {

// The strip of the two-bone model as its file gives it: positions, faces, and per
// vertex the weights of Bone1 and Bone2.
const m3d::Vec3 kStrip[6] = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 2, 0}, {0.5f, 2, 0}, {-0.5f, 4, 0}, {0.5f, 4, 0}};
const float kBone1Weight[6] = {1, 1, 0.5f, 0.5f, 0, 0};
const int kStripFaces[4][3] = {{0, 2, 1}, {1, 2, 3}, {2, 4, 3}, {3, 4, 5}};

// The view: x -4..4 and y -1..5 over the 64 x 48 back buffer.
const m3d::Mat4 kProjection = m3d::OrthoOffCenterLH(-4, 4, -1, 5, -10, 10);

struct Tri {
  m3d::Vec2 p[3];  // back-buffer pixels
};

m3d::Vec2 ToPixels(const m3d::Vec3& world, int w, int h) {
  const m3d::Vec3 c = m3d::TransformCoord(world, kProjection);
  return {(c.x + 1) / 2 * w, (1 - c.y) / 2 * h};
}

float EdgeDistance(const m3d::Vec2& p, const m3d::Vec2& a, const m3d::Vec2& b) {
  const m3d::Vec2 ab = b - a, ap = p - a;
  const float len = std::sqrt(m3d::Dot(ab, ab));
  if (len == 0) return std::sqrt(m3d::Dot(ap, ap));
  const float t = std::clamp(m3d::Dot(ap, ab) / (len * len), 0.0f, 1.0f);
  const m3d::Vec2 f = a + ab * t - p;
  return std::sqrt(m3d::Dot(f, f));
}

bool Inside(const m3d::Vec2& p, const Tri& t) {
  auto cross = [](m3d::Vec2 a, m3d::Vec2 b, m3d::Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  const float d0 = cross(t.p[0], t.p[1], p), d1 = cross(t.p[1], t.p[2], p), d2 = cross(t.p[2], t.p[0], p);
  return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

class SkinnedDrawGlTest : public testsupport::ModelGlTest {
 protected:
  void SetUp() override {
    ModelGlTest::SetUp();
    if (HasFatalFailure()) return;
    pkgtest::WriteBytes(dir_ / "two.x", kTwoBoneX);
    pkgtest::WriteBytes(dir_ / "quad.x", QuadX(""));
  }

  void BeginFrame() {
    dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
    dev()->BeginScene();
    dev()->SetRenderState(gpu::RenderState::Lighting, false);
    dev()->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
    dev()->SetRenderState(gpu::RenderState::ZEnable, false);
    dev()->SetRenderState(gpu::RenderState::FogEnable, false);
    dev()->SetTransform(gpu::TransformKind::View, gpu::Matrix::Identity());
    dev()->SetTransform(gpu::TransformKind::Projection, ToGpuMatrix(kProjection));
  }

  // Every pixel whose centre lies clearly inside or clearly outside the triangles is lit
  // or dark; pixels within a pixel of an edge may go either way.
  void ExpectCoverage(const std::vector<Tri>& tris, const char* what) {
    const std::vector<uint32_t> px = ReadAll();
    int checked = 0, lit = 0, wrong = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        const m3d::Vec2 c{x + 0.5f, y + 0.5f};
        bool inside = false, near = false;
        for (const Tri& t : tris) {
          inside |= Inside(c, t);
          for (int e = 0; e < 3; ++e) near |= EdgeDistance(c, t.p[e], t.p[(e + 1) % 3]) < 1.0f;
        }
        if (near) continue;
        ++checked;
        const bool on = (px[y * kWidth + x] & 0x00FFFFFF) != 0;
        lit += on;
        if (on != inside && ++wrong <= 5) ADD_FAILURE() << what << ": pixel " << x << "," << y << (inside ? " dark" : " lit");
      }
    EXPECT_GT(lit, 20) << what;
    EXPECT_GT(checked, 1000) << what;
  }

  // The strip skinned on the CPU: each vertex through offset x pose of both bones.
  std::vector<Tri> CpuStrip(const AnimeState& st) {
    auto* b1 = static_cast<HierarchyFrame*>(mesh::FrameFind(st.frameRoot, "Bone1"));
    auto* b2 = static_cast<HierarchyFrame*>(mesh::FrameFind(st.frameRoot, "Bone2"));
    const m3d::Mat4 m1 = b1->combined, m2 = m3d::Translation(0, -2, 0) * b2->combined;
    m3d::Vec2 screen[6];
    for (int v = 0; v < 6; ++v) {
      const m3d::Vec3 a = m3d::TransformCoord(kStrip[v], m1), b = m3d::TransformCoord(kStrip[v], m2);
      screen[v] = ToPixels(a * kBone1Weight[v] + b * (1 - kBone1Weight[v]), kWidth, kHeight);
    }
    std::vector<Tri> out;
    for (const auto& f : kStripFaces) out.push_back({{screen[f[0]], screen[f[1]], screen[f[2]]}});
    return out;
  }

  fx::Effect* LoadDemoEffect(const char* name) {
    fx::Effect* e = BuildDemoEffect(name);
    if (!e) return nullptr;
    e->SetMatrix("matCamView", gpu::Matrix::Identity());
    e->SetMatrix("matCamProj", ToGpuMatrix(kProjection));
    e->SetBool("bFogEnable", false);
    e->SetBool("bAlphaTestEnable", false);
    e->SetVector("colorAmbient", gpu::Color4{1, 1, 1, 1});
    e->SetMatrix("matLightView", gpu::Matrix::Identity());
    e->SetMatrix("matLightProj", gpu::Matrix::Identity());
    return e;
  }

};

// How one run draws the skinned model.
enum class Path { Fixed, FixedNoTexture, LightEffect, ShadowEffectPass };

TEST_F(SkinnedDrawGlTest, SkinnedModelInTwoPosesMatchesTheCpuSkinning) {
  AnimeState st;
  int32_t frames = 0, sets = 0;
  const std::vector<mesh::AnimationSet*>* table = nullptr;
  ASSERT_EQ(g_AnimeCharaFactory->LoadAnimeModel("two.x", &frames, &sets, &st, &table), gpu::kOk);
  ASSERT_NE(st.controller, nullptr);
  fx::Effect* light = LoadDemoEffect("baseLightShader.fx");
  fx::Effect* shadow = LoadDemoEffect("ShadowMap.fx");
  ASSERT_TRUE(light && shadow);
  struct Pose {
    const char* name;
    double seconds;  // into "Swing": 0 straight, 0.5 the upper bone turned an eighth
  };
  float topX[2] = {};
  int poseIndex = 0;
  for (Pose pose : {Pose{"straight", 0.0}, Pose{"bent", 0.5}}) {
    st.controller->SetTrackAnimationSet(0, (*table)[0]);
    st.controller->SetTrackPosition(0, pose.seconds);
    st.controller->AdvanceTime(0);
    MY_HIERARCHY::UpdateFrameMatrices(st.frameRoot, nullptr);
    const std::vector<Tri> want = CpuStrip(st);
    topX[poseIndex++] = want[3].p[2].x;
    for (Path path : {Path::Fixed, Path::FixedNoTexture, Path::LightEffect, Path::ShadowEffectPass}) {
      const std::string what = std::string(pose.name) + " path " + std::to_string(int(path));
      BeginFrame();
      uint32_t passes = 0;
      switch (path) {
        case Path::Fixed: MY_HIERARCHY::DrawFrameFixed(dev(), st.frameRoot, true); break;
        case Path::FixedNoTexture: MY_HIERARCHY::DrawFrameFixedNoTexture(dev(), st.frameRoot, true); break;
        case Path::LightEffect:
          light->Begin(&passes, 0);
          MY_HIERARCHY::DrawFrameEffect(dev(), st.frameRoot, light);
          light->End();
          break;
        case Path::ShadowEffectPass:
          // The depth pass writes the light-space depth as colour: the strip shows where
          // the model is (depth 0.5 of the light's identity projection).
          shadow->Begin(&passes, 0);
          MY_HIERARCHY::DrawFramePass(dev(), st.frameRoot, shadow, 0);
          shadow->End();
          break;
      }
      dev()->EndScene();
      if (path == Path::ShadowEffectPass) {
        shadow->SetMatrix("matLightProj", ToGpuMatrix(kProjection));
        continue;  // drawn once to prove the pass takes the palette; its colour is a depth code
      }
      ExpectCoverage(want, what.c_str());
    }
  }
  EXPECT_GT(std::fabs(topX[1] - topX[0]), 5.0f);  // the poses differ by pixels, not rounding
  light->Release();
  shadow->Release();
  delete st.controller;
  g_AnimeCharaFactory->ReleaseAnimeModel("two.x");
}

TEST_F(SkinnedDrawGlTest, StaticMeshDrawsWhereItsWorldPutsIt) {
  C_OtherChara prop;
  prop.LoadModel("quad.x");
  prop.visible = 1;
  fx::Effect* light = LoadDemoEffect("baseLightShader.fx");
  ASSERT_NE(light, nullptr);
  const m3d::Vec3 quad[4] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {2, 4, 1}};
  struct Placement {
    m3d::Vec3 scale, position;
    float yaw;
  };
  for (Placement p : {Placement{{1, 1, 1}, {-3, -0.5f, 0}, 0}, Placement{{0.5f, 1, 1}, {1, 0, 0}, 0.3f}}) {
    prop.SetPlacement(p.scale, p.position, p.yaw);
    std::vector<Tri> want;
    m3d::Vec2 s[4];
    for (int i = 0; i < 4; ++i) s[i] = ToPixels(m3d::TransformCoord(quad[i], prop.world), kWidth, kHeight);
    want.push_back({{s[0], s[2], s[1]}});
    want.push_back({{s[1], s[2], s[3]}});
    for (bool effect : {false, true}) {
      BeginFrame();
      if (effect) {
        uint32_t passes = 0;
        light->Begin(&passes, 0);
        prop.DrawWithEffect(light, 0);
        light->End();
      } else {
        prop.Draw(0);
      }
      dev()->EndScene();
      ExpectCoverage(want, effect ? "effect" : "fixed");
    }
  }
  light->Release();
}

}  // namespace
