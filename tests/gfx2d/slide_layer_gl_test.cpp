// The slider on the real OpenGL device (software rasteriser, offscreen window): the
// track in its colour, and the knob with a light top-left edge, a dark bottom-right edge
// and its face between them.
#include <gtest/gtest.h>

#include <memory>

#include "core/render_device.h"
#include "gfx2d/slide_layer.h"
#include "layer_fixture.h"
#include "support/gl_fixture.h"

namespace {

constexpr uint32_t kW = 64, kH = 48;

class SlideGl : public layertest::LayerGlTest {
 protected:
  void SetUp() override {
    LayerGlTest::SetUp();
    if (!HasWindow()) return;
    g_DesignWidth = kW;
    g_DesignHeight = kH;
    RecomputeLayoutScale();
    g_Device->SetRenderState(gpu::RenderState::Lighting, false);
    g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    g_Device->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  }
  void TearDown() override {
    if (!HasWindow()) return;
    LayerGlTest::TearDown();
  }
  uint32_t Read(int x, int y) {
    uint32_t v = 0;
    gpu::Rect r{x, y, x + 1, y + 1};
    EXPECT_EQ(g_Device->ReadPixels(nullptr, &r, &v, 4), gpu::kOk);
    return v | 0xFF000000u;
  }

};

TEST_F(SlideGl, TrackAndABevelledKnob) {
  ASSERT_EQ(g_LayoutScale, 1.0f);
  // Track 40 x 10 at the centre: x 12..52, y 19..29. Knob 10 x 10 at the start: x 12..22.
  C_SlideLayer s;
  s.SetWindow(kWindowSlider, 40, 10, 0, 0, 0, 0);
  s.SetRange(10, 10, 0, SlideAxis::kHorizontal, 10, 0);
  s.SetColours(0xFF00FF00, 0xFF008000, 0xFF0000FF, 0xFF000080);
  s.Show(0);
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF400000, 1.0f, 0);
  g_Device->BeginScene();
  s.Draw();
  g_Device->EndScene();
  EXPECT_ARGB_NEAR(Read(3, 3), 0xFF400000u, 1);    // outside
  EXPECT_ARGB_NEAR(Read(40, 24), 0xFF00FF00u, 1);  // track
  EXPECT_ARGB_NEAR(Read(12, 24), 0xFFFFFFFFu, 1);  // the knob's left edge
  EXPECT_ARGB_NEAR(Read(16, 19), 0xFFFFFFFFu, 1);  // its top edge
  EXPECT_ARGB_NEAR(Read(21, 24), 0xFF000000u, 1);  // its right edge
  EXPECT_ARGB_NEAR(Read(16, 28), 0xFF000000u, 1);  // its bottom edge
  EXPECT_ARGB_NEAR(Read(16, 24), 0xFF0000FFu, 1);  // its face

  // Dragged: the active colours, the knob at the end of the track.
  s.state = kSlideDragging;
  s.SetValue(10);
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF400000, 1.0f, 0);
  g_Device->BeginScene();
  s.Draw();
  g_Device->EndScene();
  EXPECT_ARGB_NEAR(Read(20, 24), 0xFF008000u, 1);
  EXPECT_ARGB_NEAR(Read(46, 24), 0xFF000080u, 1);
}

}  // namespace
