/*
 * Drives the null device through the gpu::Device interface and checks what it reports back: its
 * log of calls, its starting states, the pixels of a cleared back buffer, its answers during
 * device loss, and the requests it refuses. The device tests make a device of their own from
 * Params and hold it in a DevicePtr. Resources are released by hand, and in the loss test the
 * order of those releases decides when Reset may succeed. The last test needs no device and
 * compares vertex format sizes with the vertex structs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/gpu/null_device.h"

namespace {

// A device is given back through Release, not delete, so unique_ptr needs this deleter. It also
// runs when a failed ASSERT leaves the test early.
struct DeviceDeleter {
  void operator()(gpu::Device* d) const { d->Release(); }
};
using DevicePtr = std::unique_ptr<gpu::Device, DeviceDeleter>;

// Sets the back buffer size alone; other fields keep what PresentParams starts with. The default
// sides differ, so a swapped width and height would show in the viewport check.
gpu::PresentParams Params(uint32_t w = 64, uint32_t h = 32) {
  gpu::PresentParams p;
  p.backBufferWidth = w;
  p.backBufferHeight = h;
  return p;
}

TEST(NullDevice, RecordsCallsInOrder) {
  DevicePtr dev(gpu::CreateNullDevice(Params()));
  // The call log and the draw count are read through NullDevice. The assert below guards the later
  // uses of nd.
  gpu::NullDevice* nd = gpu::AsNullDevice(dev.get());
  ASSERT_NE(nd, nullptr);
  dev->BeginScene();
  dev->SetRenderState(gpu::RenderState::AlphaRef, 250u);
  dev->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
  dev->SetVertexFormat(gpu::Fvf::kScreen);
  gpu::ScreenVertex v[3] = {};
  dev->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, v, sizeof v[0]);
  dev->EndScene();
  dev->Present();
  // The lists must match exactly, so creating the device may log nothing. Enum values appear as
  // plain numbers (SrcAlpha as 5), the vertex format as eight hex digits, and a draw as its type
  // and primitive count without the vertices.
  std::vector<std::string> want = {"BeginScene", "SetRenderState AlphaRef 250", "SetRenderState SrcBlend 5",
                                   "SetVertexFormat 0x0000100a", "DrawPrimitiveUP TriangleList 1",
                                   "EndScene", "Present"};
  EXPECT_EQ(nd->Calls(), want);
  EXPECT_EQ(nd->DrawCount(), 1);
  EXPECT_EQ(dev->GetRenderState(gpu::RenderState::AlphaRef), 250u);
}

TEST(NullDevice, StartsWithFixedFunctionDefaults) {
  DevicePtr dev(gpu::CreateNullDevice(Params()));
  struct Case {
    gpu::RenderState state;
    uint32_t value;
  } cases[] = {
      {gpu::RenderState::ZEnable, 1},
      {gpu::RenderState::ZWriteEnable, 1},
      {gpu::RenderState::ZFunc, static_cast<uint32_t>(gpu::CompareFunc::LessEqual)},
      {gpu::RenderState::CullMode, static_cast<uint32_t>(gpu::Cull::CounterClockwise)},
      {gpu::RenderState::Lighting, 1},
      {gpu::RenderState::AlphaBlendEnable, 0},
      {gpu::RenderState::SrcBlend, static_cast<uint32_t>(gpu::BlendMode::One)},
      {gpu::RenderState::DestBlend, static_cast<uint32_t>(gpu::BlendMode::Zero)},
      {gpu::RenderState::AlphaFunc, static_cast<uint32_t>(gpu::CompareFunc::Always)},
      {gpu::RenderState::TextureFactor, 0xFFFFFFFF},
      {gpu::RenderState::ColorVertex, 1},
      {gpu::RenderState::DiffuseMaterialSource, static_cast<uint32_t>(gpu::MaterialSource::Color1)},
  };
  // The state's number is added to the message, since a bare value mismatch would not tell which
  // row failed.
  for (const auto& c : cases) EXPECT_EQ(dev->GetRenderState(c.state), c.value) << static_cast<int>(c.state);
  // Stage 0 modulates colour while stage 1 is off, so a new device uses just the first texture
  // stage for colour.
  EXPECT_EQ(dev->GetTextureStageState(0, gpu::StageState::ColorOp), static_cast<uint32_t>(gpu::TextureOp::Modulate));
  EXPECT_EQ(dev->GetTextureStageState(0, gpu::StageState::AlphaOp), static_cast<uint32_t>(gpu::TextureOp::SelectArg1));
  EXPECT_EQ(dev->GetTextureStageState(1, gpu::StageState::ColorOp), static_cast<uint32_t>(gpu::TextureOp::Disable));
  EXPECT_EQ(dev->GetSamplerState(0, gpu::SamplerState::AddressU), static_cast<uint32_t>(gpu::TextureAddress::Wrap));
  gpu::Viewport vp;
  dev->GetViewport(&vp);
  // With no SetViewport call the viewport covers the whole 64 x 32 back buffer.
  EXPECT_EQ(vp.width, 64u);
  EXPECT_EQ(vp.height, 32u);
}

TEST(NullDevice, ClearFillsTheViewportForReadBack) {
  DevicePtr dev(gpu::CreateNullDevice(Params(8, 4)));
  // The viewport still spans the target here, so this clear reaches all 8 x 4 pixels and gives the
  // background for the second one.
  dev->Clear(gpu::ClearFlags::Target, 0xFF102030, 1.0f, 0);
  gpu::Viewport vp{2, 1, 3, 2, 0, 1};
  ASSERT_EQ(dev->SetViewport(vp), gpu::kOk);
  dev->Clear(gpu::ClearFlags::Target, 0x80FFFFFF, 1.0f, 0);
  std::vector<uint32_t> px;
  uint32_t w, h;
  ASSERT_EQ(dev->ReadBackBuffer(&px, &w, &h), gpu::kOk);
  ASSERT_EQ(px.size(), 32u);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // The viewport starts at (2, 1) and is 3 x 2, with its far edges excluded: x is 2 to 4 and y
      // is 1 to 2. Those 6 of the 32 pixels take the second colour as it stands, alpha 0x80
      // included, with no blending.
      bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(px[y * w + x], inside ? 0x80FFFFFFu : 0xFF102030u) << x << "," << y;
    }
  // A viewport that reaches out of the target is refused.
  EXPECT_EQ(dev->SetViewport({6, 0, 3, 1, 0, 1}), gpu::kInvalidCall);
}

TEST(NullDevice, LossAndResetFollowTheDefaultPoolRule) {
  DevicePtr dev(gpu::CreateNullDevice(Params()));
  gpu::Texture* managed = nullptr;
  gpu::Texture* target = nullptr;
  gpu::Surface* depth = nullptr;
  ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &managed), gpu::kOk);
  ASSERT_EQ(dev->CreateTexture(16, 16, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8, gpu::Pool::Default,
                               &target),
            gpu::kOk);
  ASSERT_EQ(dev->CreateDepthStencilSurface(16, 16, gpu::Format::D24S8, &depth), gpu::kOk);
  // The render target texture and the depth surface count; the managed texture does not.
  EXPECT_EQ(dev->DefaultPoolResourceCount(), 2);

  // Two TestCooperativeLevel calls answer kDeviceLost and the third kDeviceNotReset. The early
  // Reset between them uses up none of the two, or the second poll would already give
  // kDeviceNotReset.
  dev->SimulateDeviceLoss(2);
  EXPECT_EQ(dev->TestCooperativeLevel(), gpu::kDeviceLost);
  EXPECT_EQ(dev->Reset(dev->GetPresentParams()), gpu::kDeviceLost);  // too early
  EXPECT_EQ(dev->TestCooperativeLevel(), gpu::kDeviceLost);
  EXPECT_EQ(dev->TestCooperativeLevel(), gpu::kDeviceNotReset);
  // Being ready for a reset is not enough to present; that takes a successful Reset.
  EXPECT_EQ(dev->Present(), gpu::kDeviceLost);

  // Bound by the device only: that does not hold the reset back, the caller's reference does.
  gpu::Surface* level = nullptr;
  target->GetSurfaceLevel(0, &level);
  dev->SetRenderTarget(0, level);
  level->Release();
  EXPECT_EQ(dev->Reset(dev->GetPresentParams()), gpu::kInvalidCall);
  // A refused Reset leaves the device waiting, so it can be tried again once the resources are
  // gone.
  EXPECT_EQ(dev->TestCooperativeLevel(), gpu::kDeviceNotReset);
  target->Release();
  EXPECT_EQ(dev->Reset(dev->GetPresentParams()), gpu::kInvalidCall);  // the depth surface lives
  depth->Release();
  // The test never unbinds the render target, yet the count must be 0 before the reset that
  // succeeds.
  EXPECT_EQ(dev->DefaultPoolResourceCount(), 0);
  EXPECT_EQ(dev->Reset(dev->GetPresentParams()), gpu::kOk);
  EXPECT_EQ(dev->TestCooperativeLevel(), gpu::kOk);

  // The managed texture survived with its contents.
  uint32_t px = 0xFFABCDEF;
  // The edges are left, top, right, bottom with the last two excluded, so this is the single texel
  // (3, 4).
  gpu::Rect r{3, 4, 4, 5};
  ASSERT_EQ(managed->Update(0, &r, &px, 4), gpu::kOk);
  gpu::LockedRect lr;
  ASSERT_EQ(managed->LockRect(0, &lr, &r, gpu::LockFlags::ReadOnly), gpu::kOk);
  // The bits of a partial lock start at the rectangle's own corner, so the first value is texel
  // (3, 4), not (0, 0).
  EXPECT_EQ(*static_cast<uint32_t*>(lr.bits), 0xFFABCDEFu);
  managed->UnlockRect(0);
  managed->Release();
}

TEST(NullDevice, RefusesBadResourceRequests) {
  DevicePtr dev(gpu::CreateNullDevice(Params()));
  gpu::Texture* t = nullptr;
  EXPECT_EQ(dev->CreateTexture(0, 16, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &t), gpu::kInvalidCall);
  EXPECT_EQ(t, nullptr);
  // A render target is refused in the managed pool; the loss test creates the same kind in the
  // default pool.
  EXPECT_EQ(dev->CreateTexture(16, 16, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &t),
            gpu::kInvalidCall);
  // Zero levels asks for the full chain. The shorter side stays at 1 while the longer one goes on
  // halving.
  ASSERT_EQ(dev->CreateTexture(16, 8, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &t), gpu::kOk);
  EXPECT_EQ(t->GetLevelCount(), 5u);  // 16x8, 8x4, 4x2, 2x1, 1x1
  gpu::LockedRect lr;
  // The right edge 17 lies one past the width of 16. The refused lock must not leave the level
  // locked, as the next one has to succeed.
  gpu::Rect outside{10, 0, 17, 1};
  EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), gpu::kInvalidCall);
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kOk);
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kInvalidCall);  // locked twice
  EXPECT_EQ(t->UnlockRect(0), gpu::kOk);
  t->Release();
  // A system-memory texture is never set on a stage.
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, &t), gpu::kOk);
  EXPECT_EQ(dev->SetTexture(0, t), gpu::kInvalidCall);
  EXPECT_EQ(dev->GetTexture(0), nullptr);
  t->Release();
}

// Callers pass sizeof of these structs as the stride, so a struct that differs from its format's
// size would make draws read the wrong bytes.
TEST(VertexLayout, SizesMatchTheStructs) {
  EXPECT_EQ(gpu::VertexSize(gpu::Fvf::kScreen), sizeof(gpu::ScreenVertex));
  EXPECT_EQ(gpu::VertexSize(gpu::Fvf::kNormalTex), sizeof(gpu::NormalTexVertex));
  EXPECT_EQ(gpu::VertexSize(gpu::Fvf::kColorTex), sizeof(gpu::ColorTexVertex));
  EXPECT_EQ(gpu::VertexSize(gpu::Fvf::kNormalColorTex), sizeof(gpu::NormalColorTexVertex));
  // Position 12, three float weights 12, packed indices 4, normal 12 and one pair of texture
  // coordinates 8 make 48 bytes.
  EXPECT_EQ(gpu::VertexSize(gpu::Fvf::Xyz | gpu::Fvf::Weights(3) | gpu::Fvf::BlendIndices | gpu::Fvf::Normal |
                            gpu::Fvf::Tex1),
            12u + 12 + 4 + 12 + 8);
  // Size 0 marks a format that cannot be used: two kinds of position at once here, no position at
  // all below.
  EXPECT_EQ(gpu::VertexSize(gpu::Fvf::Xyz | gpu::Fvf::XyzRhw), 0u);
  EXPECT_EQ(gpu::VertexSize(gpu::Fvf::Normal), 0u);
}

}  // namespace
