/*
 * Clears a real GL target, checks one corner pixel, draws a small red quad and prints each pixel
 * that differs from the clear colour; the quad's coverage is printed, not asserted.
 */
#include "support/gl_fixture.h"

namespace {
using testsupport::GlDeviceTest;

TEST_F(GlDeviceTest, ClearAndQuad) {
  dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF102030, 1.0f, 0);
  EXPECT_EQ(Pixel(0, 0), 0xFF102030u);
  dev()->SetRenderState(gpu::RenderState::Lighting, false);
  dev()->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  DrawScreenQuad(10, 5, 11, 6, 0xFFFF0000);
  auto px = ReadAll();
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      if (px[y * kWidth + x] != 0xFF102030u) printf("lit %u,%u %08x\n", x, y, px[y * kWidth + x]);
}
}  // namespace
