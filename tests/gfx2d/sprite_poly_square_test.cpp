// The textured unit quad of the 3D objects: its two shapes, sheet cells, and both draws.
#include <cmath>
#include <cstring>

#include "gfx2d/poly_square.h"
#include "platform/math3d/math3d.h"
#include "platform/effect/effect.h"
#include "support/texture_fixture.h"

namespace {

using textest::TextureTest;

std::vector<QuadVertex> VerticesOf(C_PolySquare& q) {
  std::vector<QuadVertex> out(6);
  void* p = nullptr;
  if (!q.vertexBuffer || gpu::Failed(q.vertexBuffer->Lock(0, 0, &p, gpu::LockFlags::ReadOnly))) return {};
  std::memcpy(out.data(), p, sizeof(QuadVertex) * 6);
  q.vertexBuffer->Unlock();
  return out;
}

// The facing of a triangle: the normal of (b - a) x (c - a).
m3d::Vec3 Facing(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c) {
  const m3d::Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

TEST_F(TextureTest, FlatAndUprightQuadsMapTheirTextureAcrossTheUnitSquare) {
  C_PolySquare flat;
  EXPECT_EQ(flat.visible, 1);
  EXPECT_EQ(flat.rotateWithY, 0);
  ASSERT_EQ(flat.Init(), gpu::kOk);
  EXPECT_EQ(flat.vertexBuffer->GetSize(), 216u);
  std::vector<QuadVertex> v = VerticesOf(flat);
  ASSERT_EQ(v.size(), 6u);
  for (const QuadVertex& q : v) {
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.ny, 1.0f);
    EXPECT_EQ(q.diffuse, 0xF0FFFFFFu);
    EXPECT_FLOAT_EQ(std::fabs(q.x), 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(q.z), 0.5f);
    // u runs with x, v against z: the picture's top edge lies at z = +0.5.
    EXPECT_FLOAT_EQ(q.u, q.x + 0.5f);
    EXPECT_FLOAT_EQ(q.v, 0.5f - q.z);
  }
  // Both triangles wind the same way (one face), and together they cover the square.
  EXPECT_GT(Facing(v[0], v[1], v[2]).y * Facing(v[3], v[4], v[5]).y, 0.0f);

  C_PolySquare upright;
  ASSERT_EQ(upright.CreateUpright(), gpu::kOk);
  EXPECT_EQ(upright.rotateWithY, 1);
  struct Cell {
    float uMin, vMin, uMax, vMax;
  };
  float a, b, c, d;
  C_PolySquare::SheetCell(9, &a, &b, &c, &d);  // row 1, column 1 of the 8 x 8 sheet
  const Cell cells[] = {{0, 0, 0.125f, 0.25f}, {a, b, c, d}};
  EXPECT_FLOAT_EQ(a, 0.125f);
  EXPECT_FLOAT_EQ(b, 0.125f);
  EXPECT_FLOAT_EQ(c, 0.25f);
  EXPECT_FLOAT_EQ(d, 0.25f);
  for (int i = 0; i < 2; ++i) {
    if (i == 1) upright.SetUV(a, b, c, d);
    const Cell& cell = cells[i];
    for (const QuadVertex& q : VerticesOf(upright)) {
      EXPECT_EQ(q.z, 0.0f);
      EXPECT_EQ(q.nz, -1.0f);
      EXPECT_EQ(q.diffuse, 0xFFFFFFFFu);
      // x = +0.5 shows uMin, y = +0.5 shows vMin.
      EXPECT_FLOAT_EQ(q.u, q.x > 0 ? cell.uMin : cell.uMax) << i;
      EXPECT_FLOAT_EQ(q.v, q.y > 0 ? cell.vMin : cell.vMax) << i;
    }
  }
  // Building again replaces the buffer (the leak checker sees a lost one).
  ASSERT_EQ(upright.Init(), gpu::kOk);
  EXPECT_EQ(VerticesOf(upright)[0].y, 0.0f);
  // SetUV on a quad that was never built does nothing.
  C_PolySquare none;
  none.SetUV(0, 0, 1, 1);
  EXPECT_EQ(none.vertexBuffer, nullptr);
}

TEST_F(TextureTest, PolySquareDrawsWithScalingRotationAndPosition) {
  C_PolySquare q;
  ASSERT_EQ(q.CreateUpright(), gpu::kOk);
  gpu::Texture* tex = nullptr;
  std::vector<uint32_t> px(4, 0xFFFFFFFF);
  ASSERT_EQ(gpu::CreateTextureFromArgb(g_Device, 2, 2, 1, px.data(), 8, &tex), gpu::kOk);
  q.texture = tex;
  q.scaleX = 2;
  q.yaw = 1.5707963f;
  q.posX = 10;
  q.posY = 1;
  q.posZ = -3;
  Null()->ClearCalls();
  q.Draw();
  EXPECT_EQ(Null()->CountCalls("DrawPrimitive TriangleList 0 2"), 1);
  EXPECT_EQ(Null()->CountCalls("SetVertexFormat"), 1);
  EXPECT_EQ(g_Device->GetTexture(0), tex);
  gpu::Matrix w;
  g_Device->GetTransform(gpu::TransformKind::World, &w);
  EXPECT_EQ(std::memcmp(w.m, q.world.m, sizeof w.m), 0);
  // (0.5, 0, 0) scaled to 1, turned a quarter about y (+x goes to -z), then moved.
  const float x = 0.5f * w(0, 0) + w(3, 0), y = 0.5f * w(0, 1) + w(3, 1), z = 0.5f * w(0, 2) + w(3, 2);
  EXPECT_NEAR(x, 10, 1e-5);
  EXPECT_NEAR(y, 1, 1e-5);
  EXPECT_NEAR(z, -4, 1e-5);

  // The flat quad keeps whatever rotation its owner stored.
  C_PolySquare flat;
  ASSERT_EQ(flat.Init(), gpu::kOk);
  flat.yaw = 1.0f;
  flat.rotation(0, 0) = 3;
  flat.Draw();
  EXPECT_FLOAT_EQ(flat.world(0, 0), 3);

  // Hidden quads draw nothing with either draw.
  q.visible = 0;
  Null()->ClearCalls();
  q.Draw();
  q.DrawWithEffect(nullptr);
  EXPECT_EQ(Null()->CountCalls("Draw"), 0);
  tex->Release();
}

TEST_F(TextureTest, PolySquareDrawsInsideTheLightEffect) {
  // A light effect whose passes tell themselves apart by the alpha reference they set.
  std::string text =
      "effect 1\n"
      "param float4x4 matW[4]\n"
      "param int blendNum = 1\n"
      "param float4 Diffuse = 1 1 1 1\n"
      "param texture DecalTexture stage 0\n"
      "glsl vertex VS\n"
      "void main() { gl_Position = matW[0] * vec4(in_Position.xyz, 1.0); }\n"
      "end\n"
      "glsl fragment PS\n"
      "void main() { o_Color = texture(DecalTexture, vec2(0.5)) * Diffuse; }\n"
      "end\n"
      "technique tecRenderScene\n";
  for (int pass = 0; pass < 8; ++pass)
    text += "pass\n  vertex VS\n  fragment PS\n  state AlphaRef " + std::to_string(pass) + "\n";
  fx::Effect* e = nullptr;
  std::string msg;
  ASSERT_EQ(fx::Effect::Create(g_Device, text.data(), text.size(), &e, &msg), gpu::kOk) << msg;
  ASSERT_EQ(e->SetTechnique("tecRenderScene"), gpu::kOk);
  gpu::Texture* tex = nullptr;
  std::vector<uint32_t> px(4, 0xFFFFFFFF);
  ASSERT_EQ(gpu::CreateTextureFromArgb(g_Device, 2, 2, 1, px.data(), 8, &tex), gpu::kOk);

  C_PolySquare q;
  ASSERT_EQ(q.Init(), gpu::kOk);
  q.posX = 5;
  for (int i = 0; i < 2; ++i) {
    q.texture = i ? tex : nullptr;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    e->SetVector("Diffuse", grey);
    e->SetInt("blendNum", 4);
    uint32_t passes = 0;
    ASSERT_EQ(e->Begin(&passes, 0), gpu::kOk);
    Null()->ClearCalls();
    q.DrawWithEffect(e, 123);
    EXPECT_EQ(Null()->CountCalls("DrawPrimitive TriangleList 0 2"), 1);
    EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::AlphaRef), i ? 7u : 5u);
    float got[16];
    ASSERT_EQ(e->GetFloats("matW[0]", got, 16), gpu::kOk);
    EXPECT_EQ(got[12], 5.0f);
    ASSERT_EQ(e->GetFloats("Diffuse", got, 4), gpu::kOk);
    EXPECT_EQ(got[0], 1.0f);
    EXPECT_EQ(got[3], 1.0f);
    e->End();
  }
  tex->Release();
  e->Release();
}

}  // namespace
