// The loading-screen device and frame pacing.
#include <chrono>
#include <thread>

#include "support/gl_fixture.h"

namespace {

using testsupport::GlDeviceTest;

TEST_F(GlDeviceTest, SharedDeviceDrawsOnItsOwnThreadWithSharedTextures) {
  gpu::Texture* tex = nullptr;
  ASSERT_EQ(dev()->CreateTexture(1, 1, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &tex), gpu::kOk);
  uint32_t texel = 0xFF3366CC;
  tex->Update(0, nullptr, &texel, 4);
  gpu::Device* loading = nullptr;
  ASSERT_EQ(dev()->CreateSharedDevice(dev()->GetPresentParams(), &loading), gpu::kOk);
  loading->SetFramePacing(false);
  uint32_t seen = 0;
  int presents = 0;
  std::thread t([&] {
    for (int i = 0; i < 3; ++i) {
      loading->BeginScene();
      loading->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
      loading->SetRenderState(gpu::RenderState::Lighting, false);
      loading->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
      loading->SetTexture(0, tex);
      gpu::ScreenVertex q[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {4, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                                {0, 4, 0, 1, 0xFFFFFFFF, 0, 1}, {4, 4, 0, 1, 0xFFFFFFFF, 1, 1}};
      loading->SetVertexFormat(gpu::Fvf::kScreen);
      loading->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]);
      loading->SetTexture(0, nullptr);
      loading->EndScene();
      gpu::Rect r{1, 1, 2, 2};
      loading->ReadPixels(nullptr, &r, &seen, 4);
      if (loading->Present() == gpu::kOk) ++presents;
    }
    loading->DetachFromThread();
  });
  // Meanwhile the main thread keeps building on its own device.
  gpu::Texture* other = nullptr;
  EXPECT_EQ(dev()->CreateTexture(64, 64, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &other), gpu::kOk);
  std::vector<uint32_t> px(64 * 64, 0xFFFFFFFF);
  EXPECT_EQ(other->Update(0, nullptr, px.data(), 64 * 4), gpu::kOk);
  other->GenerateMipSubLevels();
  t.join();
  EXPECT_EQ(presents, 3);
  EXPECT_EQ(seen, texel);
  loading->Release();  // released on the main thread after the loading thread let go
  other->Release();
  tex->Release();
  // The main device still draws.
  dev()->Clear(gpu::ClearFlags::Target, 0xFF00FF00, 1, 0);
  EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
}

TEST_F(GlDeviceTest, PresentPacesToSixtyHertzUnlessSwitchedOff) {
  // The headless display has no vertical sync, so the device keeps the beat itself: five
  // frame periods must pass between the first and the sixth present.
  dev()->SetFramePacing(true);
  dev()->Present();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) dev()->Present();
  auto paced = std::chrono::steady_clock::now() - start;
  EXPECT_GE(paced, std::chrono::milliseconds(5 * 16));
}

}  // namespace
