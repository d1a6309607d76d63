// The debug font on the null device: one sprite quad a glyph with ink, lines and clipping
// in the rectangle, and the glyph pages let go at a device loss and made again after.
#include "platform/font/debug_font.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/gpu/null_device.h"

namespace {

const char* const kMincho = "\x82\x6C\x82\x72 \x96\xBE\x92\xA9";  // ＭＳ 明朝
const char* const kInside = "\x93\x96\x82\xbd\x82\xc1\x82\xc4\x82\xe9\x81\x49";  // 当たってる！

class DebugFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = gpu::CreateNullDevice(gpu::PresentParams{});
    sprite_ = std::make_unique<gpu::Sprite>(device_);
    font_ = font::DebugFont::Create(device_, {kMincho, -18, 700, false});
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override {
    font_.reset();
    sprite_.reset();
    device_->Release();
  }
  // The quads one draw queues.
  size_t Quads(const char* text, gpu::Rect rect, uint32_t format = font::TextFormat::Left) {
    sprite_->Begin(gpu::SpriteFlags::AlphaBlend);
    font_->DrawText(sprite_.get(), text, rect, format, 0xFFFF0000u);
    const size_t n = sprite_->PendingQuads();
    sprite_->End();
    return n;
  }

  gpu::Device* device_ = nullptr;
  std::unique_ptr<gpu::Sprite> sprite_;
  std::unique_ptr<font::DebugFont> font_;
};

TEST_F(DebugFontTest, EveryInkedCharacterIsOneQuad) {
  const gpu::Rect wide{0, 0, 1000, 400};
  struct Case {
    const char* text;
    size_t quads;
  };
  const Case cases[] = {
      {"AB C", 3},            // the space has no ink
      {"AB\nC\r\n", 3},       // line breaks draw nothing
      {kInside, 6},           // two-byte characters
      {"A\x82", 1},           // a lead byte that ends the text is no character to draw
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Quads(c.text, wide), c.quads) << c.text;
  EXPECT_EQ(font_->PageCount(), 1u);
}

TEST_F(DebugFontTest, LinesStackAndTheRectangleClips) {
  sprite_->Begin(gpu::SpriteFlags::AlphaBlend);
  const int h = font_->DrawText(sprite_.get(), "A\nB\nC", {0, 0, 1000, 400}, font::TextFormat::VCenter, 0xFFFFFFFFu);
  sprite_->End();
  EXPECT_EQ(h, 3 * font_->LineHeight());
  EXPECT_GE(font_->LineHeight(), 18);

  // Three lines centred in a rectangle one line high: only the middle one fits.
  const int lh = font_->LineHeight();
  EXPECT_EQ(Quads("A\nB\nC", {0, 100, 1000, 100 + lh}, font::TextFormat::VCenter), 1u);
  EXPECT_EQ(Quads("A\nB\nC", {0, 100, 1000, 100 + lh}, font::TextFormat::VCenter | font::TextFormat::NoClip), 3u);
  // Too narrow for the second character.
  int w = 0;
  font_->MeasureText("A", &w, nullptr);
  EXPECT_EQ(Quads("AAA", {0, 0, w + 1, 100}), 1u);
  // A drawing outside a batch draws nothing.
  EXPECT_EQ(font_->DrawText(sprite_.get(), "A", {0, 0, 100, 100}, 0, 0xFFFFFFFFu), 0);
}

TEST_F(DebugFontTest, DeviceLossLetsThePagesGoAndTheResetDrawsAgain) {
  ASSERT_EQ(Quads("AB", {0, 0, 1000, 100}), 2u);
  const int before = device_->DefaultPoolResourceCount();
  font_->OnLostDevice();
  EXPECT_TRUE(font_->Lost());
  EXPECT_EQ(font_->PageCount(), 0u);
  EXPECT_EQ(device_->DefaultPoolResourceCount(), before);  // the pages never block a reset
  EXPECT_EQ(Quads("AB", {0, 0, 1000, 100}), 0u);  // nothing while lost
  font_->OnResetDevice();
  EXPECT_EQ(Quads("AB", {0, 0, 1000, 100}), 2u);
  EXPECT_EQ(font_->PageCount(), 1u);
}

}  // namespace
