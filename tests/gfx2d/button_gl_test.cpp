// Buttons and check boxes on the real OpenGL device (software rasteriser, offscreen): the
// strip frame a state picks is the part of the picture that reaches the screen, the page
// colour fades the button but does not tint it, a button without a picture is drawn
// white, and a checked box shows its mark over the box.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/render_device.h"
#include "gfx2d/button_layer.h"
#include "gfx2d/check_button_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "layer_fixture.h"
#include "support/gl_fixture.h"
#include "window_fixture.h"

namespace {

constexpr uint32_t kW = 64, kH = 48;
constexpr uint32_t kRed = 0xFFE00000, kGreen = 0xFF00E000, kBlue = 0xFF0000E0, kGrey = 0xFF606060;

class ButtonGl : public layertest::LayerGlTest {
 protected:
  void SetUp() override {
    LayerGlTest::SetUp();
    if (!HasWindow()) return;
    g_DesignWidth = kW;  // one design pixel a screen pixel
    g_DesignHeight = kH;
    RecomputeLayoutScale();
    CreateQuadVertexBuffer();
    g_Device->SetRenderState(gpu::RenderState::Lighting, false);
    g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    g_Device->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  }
  void TearDown() override {
    if (!HasWindow()) return;
    button_.reset();
    check_.reset();
    ReleaseQuadVertexBuffer();
    LayerGlTest::TearDown();
  }

  // A strip of equal frames side by side, each 8 x 8 of one colour.
  void WriteStrip(const char* name, const std::vector<uint32_t>& frames) {
    const int w = 8 * static_cast<int>(frames.size()), h = 8;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y * w + x] = frames[x / 8];
    WritePicturePixels(name, w, h, px);
  }
  // The layer drawn once over black; the colour at the screen centre.
  template <typename L>
  uint32_t DrawnCentre(L* layer) {
    g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
    g_Device->BeginScene();
    Begin2D(0, 1);  // y down, straight onto the back buffer
    layer->Draw();
    g_Device->EndScene();
    uint32_t v = 0;
    gpu::Rect r{kW / 2, kH / 2, kW / 2 + 1, kH / 2 + 1};
    EXPECT_EQ(g_Device->ReadPixels(nullptr, &r, &v, 4), gpu::kOk);
    return v | 0xFF000000u;
  }

  wtest::GlobalsGuard globals_;
  std::unique_ptr<C_ButtonLayer> button_;
  std::unique_ptr<C_CheckButtonLayer> check_;
};

TEST_F(ButtonGl, TheStateFramesReachTheScreenAndThePageColourOnlyFades) {
  WriteStrip("btn_sep3.png", {kRed, kGreen, kBlue});
  button_ = std::make_unique<C_ButtonLayer>();
  button_->SetPicture("btn_sep3.png", nullptr, 0);
  button_->SetWindow(kWindowButton, 32, 16, 0, 0, 0, 0);
  button_->Show(0);
  struct Case {
    int32_t state;
    uint32_t colour;
  };
  for (const Case& c : {Case{0, kRed}, Case{1, kGreen}, Case{2, kBlue}, Case{3, kBlue}, Case{4, kBlue}}) {
    button_->state = c.state;
    button_->Update(0);
    EXPECT_ARGB_NEAR(DrawnCentre(button_.get()), c.colour, 2) << "state " << c.state;
  }
  // A page tinted blue at half alpha: the green frame at half strength, not tinted.
  button_->state = 1;
  button_->Update(0);
  button_->Front()->colour = 0x800000FF;
  EXPECT_ARGB_NEAR(DrawnCentre(button_.get()), 0xFF007000, 3);
}

TEST_F(ButtonGl, AButtonWithoutAPictureIsDrawnWhite) {
  WritePicture(kControlWhitePicture, 4, 4, 0xFFFFFFFF);
  button_ = std::make_unique<C_ButtonLayer>();
  button_->SetWindow(kWindowButton, 32, 16, 0, 0, 0, 0);
  button_->Show(0);
  EXPECT_ARGB_NEAR(DrawnCentre(button_.get()), 0xFFFFFFFF, 2);
}

TEST_F(ButtonGl, ACheckedBoxShowsItsMarkOverTheBox) {
  // Box frames opaque; the mark frame transparent but for its colour in the middle.
  const int w = 32, h = 8;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int f = x / 8;
      px[y * w + x] = f == 3 ? 0x00000000u : f == 1 ? kGrey : kRed;
    }
  for (int y = 2; y < 6; ++y)
    for (int x = 24 + 2; x < 24 + 6; ++x) px[y * w + x] = kBlue;
  WritePicturePixels("check.png", w, h, px);
  check_ = std::make_unique<C_CheckButtonLayer>();
  check_->SetPicture("check.png", nullptr, 0);
  check_->SetWindow(kWindowCheck, 32, 32, 0, 0, 0, 0);
  check_->Show(0);
  EXPECT_ARGB_NEAR(DrawnCentre(check_.get()), kGrey, 2);
  check_->checked = 1;
  EXPECT_ARGB_NEAR(DrawnCentre(check_.get()), kBlue, 2);
}

}  // namespace
