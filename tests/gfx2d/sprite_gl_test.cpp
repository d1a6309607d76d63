// The sprite batcher and screen sprites on the real OpenGL device (offscreen), compared
// with the same blend and filtering computed on the CPU.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/render_device.h"
#include "core/globals.h"
#include "support/package_fixture.h"
#include "gfx2d/texture_fact.h"
#include "platform/image/png_write.h"
#include "platform/math3d/math3d.h"
#include "support/gl_fixture.h"

namespace {

using testsupport::GlDeviceTest;

constexpr uint32_t kBg = 0xFF204060;

struct C4 {
  float a, r, g, b;  // 0..1
};
C4 Unpack(uint32_t v) {
  return {((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
}
uint32_t Pack(C4 c) {
  auto q = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

// Bilinear sample of a w x h texture at texel-space (tx, ty), clamped at the edges.
C4 Sample(const std::vector<uint32_t>& t, int w, int h, float tx, float ty) {
  const float sx = tx - 0.5f, sy = ty - 0.5f;
  const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
  const float fx = sx - x0, fy = sy - y0;
  auto at = [&](int x, int y) { return Unpack(t[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]); };
  C4 a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  auto mix = [&](float p, float q, float r, float s) {
    return (p * (1 - fx) + q * fx) * (1 - fy) + (r * (1 - fx) + s * fx) * fy;
  };
  return {mix(a.a, b.a, c.a, d.a), mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)};
}

// Texture x colour, then source-alpha blending over dst (alpha blended the same way);
// the alpha test drops texels of alpha 0.
uint32_t Expected(C4 texel, uint32_t colour, uint32_t dst) {
  const C4 c = Unpack(colour), d = Unpack(dst);
  const C4 s{texel.a * c.a, texel.r * c.r, texel.g * c.g, texel.b * c.b};
  if (s.a <= 0) return dst;
  return Pack({s.a * s.a + d.a * (1 - s.a), s.r * s.a + d.r * (1 - s.a), s.g * s.a + d.g * (1 - s.a),
               s.b * s.a + d.b * (1 - s.a)});
}

class SpriteGlTest : public GlDeviceTest {
 protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    savedDevice_ = g_Device;
    g_Device = dev();
    savedW_ = g_ScreenWidth;
    savedH_ = g_ScreenHeight;
    g_ScreenWidth = kWidth;
    g_ScreenHeight = kHeight;
    g_TextureFact = new C_TextureFact();
    g_SpriteFact = new C_SpriteFact();
    g_SpriteFact->CreateSprite(dev());
    dev()->BeginScene();
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kBg, 1.0f, 0);
  }
  void TearDown() override {
    if (g_SpriteFact) {
      dev()->EndScene();
      for (gpu::Texture* t : textures_) t->Release();
      delete g_TextureFact;
      g_TextureFact = nullptr;
      delete g_SpriteFact;
      g_SpriteFact = nullptr;
      g_Device = savedDevice_;
      g_ScreenWidth = savedW_;
      g_ScreenHeight = savedH_;
    }
    GlDeviceTest::TearDown();
  }
  gpu::Texture* MakeTexture(int w, int h, const std::vector<uint32_t>& px) {
    gpu::Texture* t = nullptr;
    EXPECT_EQ(gpu::CreateTextureFromArgb(dev(), w, h, 1, px.data(), w * 4, &t), gpu::kOk);
    textures_.push_back(t);
    return t;
  }
  static gpu::Matrix Place(float x, float y, float sx = 1, float sy = 1, float z = 0.5f) {
    gpu::Matrix m = gpu::Matrix::Identity();
    m(0, 0) = sx;
    m(1, 1) = sy;
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
  }

  gpu::Device* savedDevice_ = nullptr;
  int savedW_ = 0, savedH_ = 0;
  std::vector<gpu::Texture*> textures_;
};

TEST_F(SpriteGlTest, SpritesLandWhereTheyAreDrawnInTheirColour) {
  // 4 x 4 texels of different colours and alphas, one fully transparent.
  std::vector<uint32_t> px(16);
  const uint32_t alphas[] = {255, 200, 128, 0};
  for (int i = 0; i < 16; ++i)
    px[i] = alphas[i % 4] << 24 | uint32_t(40 + i * 13) << 16 | uint32_t(250 - i * 11) << 8 | uint32_t(i * 16);
  gpu::Texture* tex = MakeTexture(4, 4, px);
  struct Case {
    float x, y, sx, sy;  // top-left pixel and scale
    gpu::Rect source;
    uint32_t colour;
  } cases[] = {
      {10, 8, 1, 1, {0, 0, 4, 4}, 0xFFFFFFFF},
      {30, 6, 1, 1, {0, 0, 4, 4}, 0xC080FF40},
      {8, 24, 3, 2, {1, 0, 3, 4}, 0xFFFF8080},  // two columns, stretched with the filter
  };
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  for (const Case& c : cases) {
    // Corners half a pixel up and left put texel centres on pixel centres.
    g_Sprite->SetTransform(Place(c.x - 0.5f, c.y - 0.5f, c.sx, c.sy));
    ASSERT_EQ(g_Sprite->Draw(tex, &c.source, nullptr, nullptr, c.colour), gpu::kOk);
  }
  ASSERT_EQ(g_Sprite->End(), gpu::kOk);
  std::vector<uint32_t> screen = ReadAll();
  for (const Case& c : cases) {
    const int w = static_cast<int>((c.source.right - c.source.left) * c.sx);
    const int h = static_cast<int>((c.source.bottom - c.source.top) * c.sy);
    for (int y = -1; y <= h; ++y)
      for (int x = -1; x <= w; ++x) {
        const int px_ = static_cast<int>(c.x) + x, py = static_cast<int>(c.y) + y;
        uint32_t want = kBg;
        if (x >= 0 && y >= 0 && x < w && y < h) {
          const float tx = c.source.left + (x + 0.5f) / c.sx, ty = c.source.top + (y + 0.5f) / c.sy;
          want = Expected(Sample(px, 4, 4, tx, ty), c.colour, kBg);
        }
        EXPECT_ARGB_NEAR(screen[py * kWidth + px_], want, 3) << "at " << px_ << "," << py;
      }
  }
}

// A picture from the cache drawn about the screen centre: its centre lands on pixel
// (32, 24) of the 64 x 48 back buffer.
TEST_F(SpriteGlTest, CentredSpriteHasItsPictureCentreOnTheScreenCentre) {
  // Two red columns, two blue ones.
  std::vector<uint32_t> px(16);
  for (int i = 0; i < 16; ++i) px[i] = (i % 4) < 2 ? 0xFFFF0000 : 0xFF0000FF;
  {
    pkgtest::TempDir dir;
    pkgtest::CwdGuard cwd(dir.path());
    ASSERT_TRUE(img::WritePng("lr.png", px.data(), 4, 4, 4, true));
    C_Sprite s;
    s.SetTexture("lr.png");
    ASSERT_NE(s.texture, nullptr);
    s.DrawCentered(false, 0.5f);
  }
  const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
  const uint32_t half = Pack({1, 0.5f, 0, 0.5f});
  EXPECT_ARGB_NEAR(Pixel(31, 23), red, 2);
  EXPECT_ARGB_NEAR(Pixel(32, 23), half, 3);  // the centre: half of each column pair
  EXPECT_ARGB_NEAR(Pixel(33, 24), blue, 2);
  EXPECT_ARGB_NEAR(Pixel(28, 24), kBg, 0);
  EXPECT_ARGB_NEAR(Pixel(35, 24), kBg, 0);
  EXPECT_ARGB_NEAR(Pixel(32, 20), kBg, 0);
  EXPECT_ARGB_NEAR(Pixel(32, 27), kBg, 0);
}

// The 2D code draws its own quads between the sprites of one batch: in the batch's screen
// space, and with a projection of its own (the layers' centred y-down one).
TEST_F(SpriteGlTest, QuadsDrawnInsideASpriteBatchLandInScreenSpace) {
  gpu::Texture* red = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000));
  gpu::Texture* white = MakeTexture(1, 1, {0xFFFFFFFF});
  gpu::VertexBuffer* unit = nullptr;
  ASSERT_EQ(dev()->CreateVertexBuffer(4 * sizeof(gpu::ColorTexVertex), 0, gpu::Pool::Managed, &unit), gpu::kOk);
  const gpu::ColorTexVertex quad[4] = {{-0.5f, -0.5f, 0.1f, 0xFF0000FF, 0, 0},
                                       {-0.5f, 0.5f, 0.1f, 0xFF0000FF, 0, 1},
                                       {0.5f, -0.5f, 0.1f, 0xFF0000FF, 1, 0},
                                       {0.5f, 0.5f, 0.1f, 0xFF0000FF, 1, 1}};
  void* p = nullptr;
  ASSERT_EQ(unit->Lock(0, 0, &p, 0), gpu::kOk);
  std::memcpy(p, quad, sizeof quad);
  unit->Unlock();

  // What the layers' set-up leaves before the batch: a camera ten units back, which would
  // put the quads behind the far plane if the batch kept it.
  m3d::Mat4 view = m3d::LookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
  gpu::Matrix vm;
  std::memcpy(vm.m, view.m, sizeof vm.m);
  dev()->SetTransform(gpu::TransformKind::View, vm);
  dev()->SetTransform(gpu::TransformKind::Projection, vm);
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  g_Sprite->SetTransform(Place(3.5f, 3.5f));
  g_Sprite->Draw(red, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  g_Sprite->Flush();
  // 1: pixel coordinates through the batch's own transforms.
  const gpu::ColorTexVertex green[4] = {{19.5f, 3.5f, 0.2f, 0xFF00FF00, 0, 0},
                                        {27.5f, 3.5f, 0.2f, 0xFF00FF00, 1, 0},
                                        {19.5f, 11.5f, 0.2f, 0xFF00FF00, 0, 1},
                                        {27.5f, 11.5f, 0.2f, 0xFF00FF00, 1, 1}};
  dev()->SetTexture(0, white);
  dev()->SetVertexFormat(gpu::Fvf::kColorTex);
  ASSERT_EQ(dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, green, sizeof green[0]), gpu::kOk);
  // 2: the unit quad, 8 x 8, its centre 4 right of and 12 below the screen centre,
  // through a centred y-down projection; the view stays the batch's.
  const float hw = kWidth / 2.0f, hh = kHeight / 2.0f;
  m3d::Mat4 proj = m3d::OrthoOffCenterLH(-hw, hw, hh, -hh, -10, 10);
  gpu::Matrix pm;
  std::memcpy(pm.m, proj.m, sizeof pm.m);
  dev()->SetTransform(gpu::TransformKind::Projection, pm);
  m3d::Mat4 world = m3d::Scaling(8, 8, 1) * m3d::Translation(4 - 0.5f, 12 - 0.5f, 0);
  gpu::Matrix wm;
  std::memcpy(wm.m, world.m, sizeof wm.m);
  dev()->SetTransform(gpu::TransformKind::World, wm);
  dev()->SetStreamSource(unit, 0, sizeof(gpu::ColorTexVertex));
  ASSERT_EQ(dev()->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2), gpu::kOk);
  // 3: the batch goes on after them.
  g_Sprite->SetTransform(Place(3.5f, 19.5f));
  g_Sprite->Draw(red, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  ASSERT_EQ(g_Sprite->End(), gpu::kOk);
  unit->Release();

  struct Region {
    int x0, y0, x1, y1;  // pixels, inclusive
    uint32_t colour;
  } regions[] = {
      {4, 4, 7, 7, 0xFFFF0000},
      {20, 4, 27, 11, 0xFF00FF00},
      {32, 32, 39, 39, 0xFF0000FF},
      {4, 20, 7, 23, 0xFFFF0000},
  };
  std::vector<uint32_t> screen = ReadAll();
  for (const Region& r : regions) {
    for (int y = r.y0 - 1; y <= r.y1 + 1; ++y)
      for (int x = r.x0 - 1; x <= r.x1 + 1; ++x) {
        const bool inside = x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
        EXPECT_ARGB_NEAR(screen[y * kWidth + x], inside ? r.colour : kBg, 2) << "at " << x << "," << y;
      }
  }
}

// A render target drawn to the screen like a picture, given up for a device reset and
// made again after it.
TEST_F(SpriteGlTest, RenderTargetSpriteDrawsAndSurvivesAResetThroughItsOwner) {
  gpu::Texture* red = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000));
  C_Sprite target;
  auto fill = [&](uint32_t colour) {
    gpu::Surface* surface = nullptr;
    gpu::Surface* oldTarget = nullptr;
    gpu::Surface* oldDepth = nullptr;
    ASSERT_EQ(target.texture->GetSurfaceLevel(0, &surface), gpu::kOk);
    dev()->GetRenderTarget(0, &oldTarget);
    dev()->GetDepthStencilSurface(&oldDepth);
    dev()->SetRenderTarget(0, surface);
    dev()->SetDepthStencilSurface(target.depthSurface);
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, colour, 1.0f, 0);
    // A red 4 x 4 corner, drawn into the target through the batch.
    g_Sprite->SetTransform(Place(-0.5f, -0.5f));
    g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
    g_Sprite->Draw(red, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    g_Sprite->End();
    dev()->SetRenderTarget(0, oldTarget);
    dev()->SetDepthStencilSurface(oldDepth);
    surface->Release();
    oldTarget->Release();
    if (oldDepth) oldDepth->Release();
  };
  auto check = [&](uint32_t colour) {
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kBg, 1.0f, 0);
    target.DrawCentered(false, 0.5f);
    // 16 x 16 about (32, 24): pixels 24..39 by 16..31, the red corner at the top left.
    EXPECT_ARGB_NEAR(Pixel(25, 17), 0xFFFF0000, 2);
    EXPECT_ARGB_NEAR(Pixel(26, 18), 0xFFFF0000, 2);
    EXPECT_ARGB_NEAR(Pixel(35, 28), colour, 2);
    EXPECT_ARGB_NEAR(Pixel(29, 30), colour, 2);
    EXPECT_ARGB_NEAR(Pixel(22, 24), kBg, 0);
    EXPECT_ARGB_NEAR(Pixel(32, 33), kBg, 0);
  };
  ASSERT_EQ(target.CreateRenderTarget(16, 16), gpu::kOk);
  ASSERT_EQ(target.width, 16);
  fill(0xFF3366CC);
  check(0xFF3366CC);

  dev()->EndScene();
  dev()->SimulateDeviceLoss(1);
  EXPECT_EQ(dev()->TestCooperativeLevel(), gpu::kDeviceLost);
  EXPECT_EQ(dev()->TestCooperativeLevel(), gpu::kDeviceNotReset);
  g_Sprite->OnLostDevice();
  EXPECT_EQ(dev()->Reset(dev()->GetPresentParams()), gpu::kInvalidCall);  // the target still lives
  target.ReleaseRenderTarget();
  ASSERT_EQ(dev()->Reset(dev()->GetPresentParams()), gpu::kOk);
  g_Sprite->OnResetDevice();
  ASSERT_EQ(target.CreateRenderTarget(16, 16), gpu::kOk);
  dev()->BeginScene();
  fill(0xFF80C020);
  check(0xFF80C020);
}

}  // namespace
