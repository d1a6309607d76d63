// Text windows on the real OpenGL device (Mesa's software rasteriser, offscreen): one
// typed line against a golden picture, and a message window with its frame typing a
// line of Japanese text, with screenshots part way and at the end.
//
// The golden picture tests/gfx2d/golden/window_line.png was written by this test (run
// with ORVANTA_UPDATE_GOLDEN=1) and checked by eye before it was committed: eight
// full-width glyphs in white with a one-pixel black outline on a transparent target,
// evenly spaced, nothing cut at the top, then "Ag" squeezed to half width (a glyph's
// whole texture maps onto a quad as wide as its advance; message text is made
// full-width before it is shown).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/package_index.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/texture_fact.h"
#include "gfx2d/window_layer.h"
#include "platform/image/image.h"
#include "platform/image/png_write.h"
#include "support/gl_fixture.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

// あいう漢字テスト, then "Ag": kana, kanji, katakana and two Latin letters.
const char* const kLine = "\x82\xa0\x82\xa2\x82\xa4\x8a\xbf\x8e\x9a\x83\x65\x83\x58\x83\x67" "Ag";
// 今日はいい天気ですね。窓の文字が一つずつ現れます。
const char* const kSceneLine =
    "\x8d\xa1\x93\xfa\x82\xcd\x82\xa2\x82\xa2\x93\x56\x8b\x43\x82\xc5\x82\xb7\x82\xcb\x81\x42"
    "\x91\x8b\x82\xcc\x95\xb6\x8e\x9a\x82\xaa\x88\xea\x82\xc2\x82\xb8\x82\xc2\x8c\xbb\x82\xea"
    "\x82\xdc\x82\xb7\x81\x42";

class WindowGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<testsupport::GlWindow>(1280, 720);
    if (!window_->ok()) GTEST_SKIP() << "no OpenGL device: " << window_->error();
    g_Device = window_->device();
    SetDefaultRenderStates(1);
    g_Device->SetRenderState(gpu::RenderState::Lighting, false);
    g_Device->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
    CreateQuadVertexBuffer();
    savedLoose_ = g_LooseFileIndex;
    BuildLooseFileIndex(std::string(ORVANTA_SOURCE_DIR) + "/demo", nullptr);
    savedFact_ = g_TextureFact;
    g_TextureFact = new C_TextureFact();
  }
  void TearDown() override {
    if (!window_->ok()) return;
    ReleaseQuadVertexBuffer();
    delete g_TextureFact;
    g_TextureFact = savedFact_;
    g_LooseFileIndex = savedLoose_;
    guard_.reset();
    window_.reset();
  }

  // The text target's pixels, top row first.
  std::vector<uint32_t> ReadTarget(const C_WindowLayer& w, int* width, int* height) {
    std::vector<uint32_t> px;
    gpu::Surface* s = nullptr;
    if (!w.textTarget || !w.textTarget->texture || gpu::Failed(w.textTarget->texture->GetSurfaceLevel(0, &s)))
      return px;
    *width = w.textTarget->width;
    *height = w.textTarget->height;
    px.resize(static_cast<size_t>(*width) * *height);
    EXPECT_EQ(g_Device->ReadPixels(s, nullptr, px.data(), *width * 4), gpu::kOk);
    s->Release();
    return px;
  }

  std::unique_ptr<wtest::GlobalsGuard> guard_ = std::make_unique<wtest::GlobalsGuard>();
  std::unique_ptr<testsupport::GlWindow> window_;
  LooseFileIndex savedLoose_;
  C_TextureFact* savedFact_ = nullptr;
};

uint32_t Alpha(uint32_t p) { return p >> 24; }
uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }

TEST_F(WindowGlTest, OneTypedLineMatchesTheGoldenPictureWithItsOutline) {
  auto w = wtest::MakeMessageWindow(400, 30);
  w->SetTextArea(20, 20, 420, 60);
  w->secondsPerChar = 0;
  w->SetText(kLine, 0);
  w->RenderPendingText();
  ASSERT_EQ(w->typingFinished, 1);
  int width = 0, height = 0;
  std::vector<uint32_t> px = ReadTarget(*w, &width, &height);
  ASSERT_EQ(width, 400);
  ASSERT_EQ(height, 40);

  // Outline: every opaque white text pixel has a dark opaque neighbour within one pixel
  // in some direction, and dark outline pixels are there at all.
  int white = 0, dark = 0, inkLeft = width, inkRight = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = px[y * width + x];
      if (Alpha(p) > 0) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
      }
      if (Alpha(p) > 200 && Red(p) < 40) ++dark;
      if (Alpha(p) > 200 && Red(p) > 230) ++white;
    }
  }
  EXPECT_GT(white, 300);
  EXPECT_GT(dark, 300);
  // The glyphs start at the pen's origin (less the outline) and end where the pen does.
  EXPECT_LE(inkLeft, 4);
  EXPECT_GE(inkRight, w->penX == 0 ? 0 : 150);
  EXPECT_LT(inkRight, 8 * 32 + 2);

  const fs::path golden = fs::path(ORVANTA_SOURCE_DIR) / "tests/gfx2d/golden/window_line.png";
  if (std::getenv("ORVANTA_UPDATE_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    ASSERT_TRUE(img::WritePng(golden.string(), px.data(), width, height, width, true));
    GTEST_SKIP() << "golden picture written: check it by eye before committing";
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  img::Image ref;
  ASSERT_TRUE(img::Decode(bytes.data(), bytes.size(), ref));
  ASSERT_EQ(ref.width, static_cast<uint32_t>(width));
  ASSERT_EQ(ref.height, static_cast<uint32_t>(height));
  // Tolerance: 8 per channel for every pixel, which allows the rasteriser's rounding
  // at glyph edges and nothing that moves a glyph by a pixel. Fully transparent pixels
  // compare by alpha alone: their colour is never seen.
  int off = 0;
  for (int i = 0; i < width * height; ++i) {
    const uint32_t a = px[i], b = ref.pixels[i];
    const int d = Alpha(a) == 0 && Alpha(b) == 0 ? 0 : testsupport::ChannelDistance(a, b);
    if (d > 8 && ++off <= 5) ADD_FAILURE() << "pixel " << i % width << "," << i / width << std::hex << " 0x" << a << " vs 0x" << b;
  }
  EXPECT_EQ(off, 0);
}

// Every glyph due in a call goes to the target in one list, from cells of one texture;
// the pixels must be those of glyphs typed one a call. Also when the cells run out part
// way (at size 400 the texture holds one) and the list is drawn before a cell is reused.
TEST_F(WindowGlTest, AShowAllDrawsTheSamePixelsAsTypingOneGlyphACall) {
  for (int size : {30, 31, 400}) {
    SCOPED_TRACE(size);
    auto typed = [&](bool showAll, std::vector<uint32_t>* px) {
      auto w = wtest::MakeMessageWindow(1000, size);
      w->SetTextArea(20, 20, 1020, 20 + 2.5f * size);
      w->SetText(kLine, 0);
      if (showAll) {
        w->ShowAllText();
        w->RenderPendingText();
      } else {
        for (int i = 0; i < 40 && w->IsTyping(); ++i) wtest::Step(*w);
      }
      EXPECT_EQ(w->typingFinished, 1);
      int width = 0, height = 0;
      *px = ReadTarget(*w, &width, &height);
    };
    std::vector<uint32_t> once, stepwise;
    typed(true, &once);
    typed(false, &stepwise);
    ASSERT_FALSE(once.empty());
    ASSERT_EQ(once.size(), stepwise.size());
    int off = 0, inked = 0;
    for (size_t i = 0; i < once.size(); ++i) {
      if (Alpha(once[i]) > 0) ++inked;
      if (once[i] != stepwise[i] && ++off <= 5)
        ADD_FAILURE() << "pixel " << i << std::hex << " 0x" << once[i] << " vs 0x" << stepwise[i];
    }
    EXPECT_EQ(off, 0);
    EXPECT_GT(inked, 100);
  }
}

TEST_F(WindowGlTest, MessageWindowWithItsFrameTypesAJapaneseLine) {
  auto w = std::make_unique<C_WindowLayer>();
  w->SetPicture("win_h.png", nullptr, 0);
  ASSERT_NE(w->Front()->texture, nullptr) << "demo/win_h.png";
  w->SetWindow(kWindowMessage, 1000, 200, 0, 220, 0, 0);
  w->SetTextArea(40, 30, 960, 170);
  w->SetFont(0, 30, wtest::kGothic, 0);
  w->Show(0);
  w->SetText(kSceneLine, 0);

  const fs::path out = fs::path(ORVANTA_BINARY_DIR) / "window_scene";
  fs::create_directories(out);
  auto frame = [&](int ms) {
    g_FrameMs = ms;
    g_NowMs += ms;
    g_TotalMs += ms;
    g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF507090, 1.0f, 0);
    g_Device->BeginScene();
    Begin2D(0, 1);  // y down, straight onto the back buffer
    w->Update(0);
    w->RenderPendingText();
    w->Draw();
    g_Device->EndScene();
  };
  auto shot = [&](const char* name, std::vector<uint32_t>* px) {
    uint32_t width = 0, height = 0;
    ASSERT_EQ(g_Device->ReadBackBuffer(px, &width, &height), gpu::kOk);
    ASSERT_TRUE(img::WritePng((out / name).string(), px->data(), width, height, width));
  };
  // Text columns with white ink in a screenshot's text area.
  auto inkColumns = [](const std::vector<uint32_t>& px) {
    int n = 0;
    for (int x = 0; x < 1280; ++x) {
      for (int y = 510; y < 650; ++y) {  // the text area
        if (Red(px[y * 1280 + x]) > 230) {
          ++n;
          break;
        }
      }
    }
    return n;
  };

  for (int i = 0; i < 30; ++i) frame(17);  // 510 ms: about ten characters
  std::vector<uint32_t> part, end;
  shot("part.png", &part);
  EXPECT_TRUE(w->IsTyping());
  EXPECT_GT(w->charIndex, 0);
  for (int i = 0; i < 120 && w->IsTyping(); ++i) frame(17);
  frame(17);
  shot("end.png", &end);
  EXPECT_EQ(w->typingFinished, 1);

  EXPECT_GT(inkColumns(part), 100);
  EXPECT_GT(inkColumns(end), inkColumns(part) + 200);
  // The frame: its light rim 2..4 pixels in from the window's left edge (x = 140) at
  // mid height, the navy panel inside, the background outside.
  const int midY = 360 + 220;
  EXPECT_ARGB_NEAR(end[midY * 1280 + 137] | 0xFF000000u, 0xFF507090u, 8);
  EXPECT_ARGB_NEAR(end[midY * 1280 + 143] | 0xFF000000u, 0xFFE8DCB0u, 24);
  const uint32_t navy = 0x102248, bg = 0x507090;
  auto blend = [](uint32_t src, uint32_t dst, int a) {
    uint32_t out = 0xFF000000u;
    for (int sh = 0; sh <= 16; sh += 8) {
      const int s = (src >> sh) & 0xFF, d = (dst >> sh) & 0xFF;
      out |= static_cast<uint32_t>((s * a + d * (255 - a)) / 255) << sh;
    }
    return out;
  };
  // Below the text, inside the lower border cells: the panel over the background.
  EXPECT_ARGB_NEAR(end[665 * 1280 + 400] | 0xFF000000u, blend(navy, bg, 0xD8), 8);
}

}  // namespace
