// Screen sprites on the recording device: pictures taken from and given back to the cache,
// the transform a draw hands the batcher, and render targets around a device reset.
#include <cmath>
#include <string>

#include "support/texture_fixture.h"

namespace {

using textest::TextureTest;
using textest::WriteSolid;

TEST_F(TextureTest, SpritePicturesComeFromTheCacheAndGoBackToIt) {
  WriteSolid("bg.png", 300, 200, 0xFFFFFFFF);
  WriteSolid("other.png", 8, 8, 0xFFFFFFFF);
  auto* s = new C_Sprite();
  s->SetTexture("bg.png");
  ASSERT_NE(s->texture, nullptr);
  EXPECT_STREQ(s->name, "bg.png");
  EXPECT_EQ(s->depthSurface, nullptr);
  EXPECT_FALSE(s->IsRenderTarget());
  // Sized by the texture, not the picture.
  EXPECT_EQ(s->width, 512);
  EXPECT_EQ(s->height, 256);
  EXPECT_EQ(s->source.right, 512);
  EXPECT_EQ(s->source.bottom, 256);
  EXPECT_EQ(g_TextureFact->RefCount("bg.png"), 1);

  // A second picture gives the first back.
  s->SetTexture("other.png");
  EXPECT_EQ(g_TextureFact->RefCount("bg.png"), 0);
  EXPECT_EQ(g_TextureFact->RefCount("other.png"), 1);
  EXPECT_EQ(s->width, 8);
  delete s;
  EXPECT_EQ(g_TextureFact->RefCount("other.png"), 0);

  // A name that does not fit the sprite's name field is not cut to another name.
  const std::string longName = std::string(130, 'a') + ".png";
  WriteSolid(longName.substr(0, 127), 4, 4, 0xFFFFFFFF);
  C_Sprite tooLong;
  tooLong.SetTexture(longName.c_str());
  EXPECT_EQ(tooLong.texture, nullptr);
  EXPECT_STREQ(tooLong.name, "");
  EXPECT_EQ(g_TextureFact->RefCount(longName.substr(0, 127).c_str()), 0);
}

TEST_F(TextureTest, SpriteDrawPlacesThePictureCentreOnTheScreenCentre) {
  WriteSolid("mark.png", 64, 32, 0xFFFFFFFF);
  C_Sprite s;
  s.SetTexture("mark.png");
  struct Case {
    float offsetX, offsetY, rotation, scaleX, scaleY;
  } cases[] = {
      {0, 0, 0, 1, 1},
      {-100, 25, 0, 2, 0.5f},
      {10, -10, 1.5707963f, 1, 3},
  };
  for (const Case& c : cases) {
    s.offsetX = c.offsetX;
    s.offsetY = c.offsetY;
    s.rotation = c.rotation;
    s.scaleX = c.scaleX;
    s.scaleY = c.scaleY;
    Null()->ClearCalls();
    s.DrawCentered(false, 0.25f);
    EXPECT_FALSE(g_Sprite->InBatch());  // began and ended its own batch
    EXPECT_EQ(Null()->CountCalls("DrawPrimitiveUP TriangleList 2"), 1);
    // The batcher puts corner (x, y) of the picture at (x - 32, y - 16) * transform; the
    // picture's centre must land on (640 + offset x, 360 + offset y) and its right edge
    // middle on the centre plus the turned, scaled half width.
    const gpu::Matrix& m = g_Sprite->GetTransform();
    EXPECT_FLOAT_EQ(m(3, 0), 640 + c.offsetX);
    EXPECT_FLOAT_EQ(m(3, 1), 360 + c.offsetY);
    EXPECT_FLOAT_EQ(m(3, 2), 0.25f);
    const float ex = 32 * m(0, 0) + m(3, 0), ey = 32 * m(0, 1) + m(3, 1);
    EXPECT_NEAR(ex, 640 + c.offsetX + 32 * c.scaleX * std::cos(c.rotation), 1e-3);
    EXPECT_NEAR(ey, 360 + c.offsetY + 32 * c.scaleX * std::sin(c.rotation), 1e-3);
    const float bx = 16 * m(1, 0) + m(3, 0), by = 16 * m(1, 1) + m(3, 1);
    EXPECT_NEAR(bx, 640 + c.offsetX - 16 * c.scaleY * std::sin(c.rotation), 1e-3);
    EXPECT_NEAR(by, 360 + c.offsetY + 16 * c.scaleY * std::cos(c.rotation), 1e-3);
  }
  // Several sprites in the caller's batch: queued together, the batch stays open.
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  Null()->ClearCalls();
  s.Draw(320, 200, true, 0.5f);
  s.Draw(320, 200, true, 0.5f);
  EXPECT_TRUE(g_Sprite->InBatch());
  EXPECT_EQ(g_Sprite->PendingQuads(), 2u);
  EXPECT_FLOAT_EQ(g_Sprite->GetTransform()(3, 0), 160 + s.offsetX);
  g_Sprite->End();
  EXPECT_EQ(Null()->CountCalls("DrawPrimitiveUP TriangleList 4"), 1);
}

TEST_F(TextureTest, RenderTargetsGoAndComeBackAroundAReset) {
  auto* s = new C_Sprite();
  ASSERT_EQ(s->CreateRenderTarget(300, 100), gpu::kOk);
  ASSERT_NE(s->texture, nullptr);
  ASSERT_NE(s->depthSurface, nullptr);
  EXPECT_TRUE(s->IsRenderTarget());
  EXPECT_STREQ(s->name, "");
  gpu::SurfaceDesc d{};
  s->texture->GetLevelDesc(0, &d);
  EXPECT_EQ(s->width, static_cast<int32_t>(d.width));
  EXPECT_EQ(s->height, static_cast<int32_t>(d.height));
  EXPECT_EQ(d.usage & gpu::Usage::RenderTarget, gpu::Usage::RenderTarget);
  gpu::SurfaceDesc dd{};
  s->depthSurface->GetDesc(&dd);
  EXPECT_EQ(dd.width, d.width);
  EXPECT_EQ(dd.height, d.height);
  EXPECT_EQ(dd.format, gpu::Format::D24S8);
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), 2);

  // A reset is refused while the target lives, and goes through once its owner let go.
  g_Device->SimulateDeviceLoss(1);
  EXPECT_EQ(g_Device->TestCooperativeLevel(), gpu::kDeviceLost);
  EXPECT_EQ(g_Device->TestCooperativeLevel(), gpu::kDeviceNotReset);
  EXPECT_EQ(g_Device->Reset(g_Device->GetPresentParams()), gpu::kInvalidCall);
  s->ReleaseRenderTarget();
  EXPECT_EQ(s->texture, nullptr);
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), 0);
  ASSERT_EQ(g_Device->Reset(g_Device->GetPresentParams()), gpu::kOk);
  ASSERT_EQ(s->CreateRenderTarget(300, 100), gpu::kOk);
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), 2);
  // Creating it again on a live target replaces it instead of leaking it.
  ASSERT_EQ(s->CreateRenderTarget(64, 64), gpu::kOk);
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), 2);
  delete s;  // the sprite owns its target
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), 0);

  // A target the device cannot make leaves the sprite with nothing to draw or release.
  C_Sprite bad;
  EXPECT_LT(bad.CreateRenderTarget(0, 0), 0);
  EXPECT_EQ(bad.texture, nullptr);
  EXPECT_EQ(bad.depthSurface, nullptr);
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), 0);
  Null()->ClearCalls();
  bad.DrawCentered(false, 0);
  EXPECT_EQ(Null()->CountCalls("DrawPrimitiveUP"), 0);
}

}  // namespace
