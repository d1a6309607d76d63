// The typewriter's clock, line breaking and bad input, on the null device with the
// installed fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx2d/window_layer.h"
#include "platform/gpu/null_device.h"
#include "window_fixture.h"
#include "support/null_device.h"

namespace {

using wtest::MakeMessageWindow;
using wtest::Step;

// One draw for each call that types glyphs: every glyph's eight outline copies and the
// glyph twice, all in one list. A step that types one glyph makes one draw.
constexpr int kDrawsPerGlyph = 1;

const char* const kA = "\x82\xa0";      // あ
const char* const kSpace = "\x81\x40";  // full-width space

std::string Repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class TypewriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope_ = std::make_unique<testsupport::NullDeviceScope>();
    device_ = scope_->Device();
    null_ = scope_->Null();
  }
  void TearDown() override {
    guard_.reset();
    scope_.reset();
  }
  int Draws() const { return null_->DrawCount(); }

  std::unique_ptr<wtest::GlobalsGuard> guard_ = std::make_unique<wtest::GlobalsGuard>();
  std::unique_ptr<testsupport::NullDeviceScope> scope_;
  gpu::Device* device_ = nullptr;
  gpu::NullDevice* null_ = nullptr;
};

TEST_F(TypewriterTest, CharactersComeDueOnTheFrameClock) {
  struct Case {
    const char* what;
    float secondsPerChar;
    std::vector<int> frames;   // g_FrameMs of each RenderPendingText
    std::vector<int> indices;  // charIndex after each
  };
  const std::string text = Repeat(kA, 10);
  const Case cases[] = {
      // charClock starts at 0: the first frame types the first character and the
      // remainder of a long frame stays in the clock.
      {"a 120 ms frame types three", 0.05f, {120, 1, 30, 1}, {6, 6, 8, 8}},
      {"17 ms frames type about every third", 0.05f, {17, 17, 17, 17, 17, 17, 17}, {2, 2, 4, 4, 4, 6, 6}},
      {"frozen: the first character and then nothing", 0.05f, {0, 0, 0}, {2, 2, 2}},
      {"no time per character types everything at once", 0.0f, {17}, {-1}},
  };
  for (const Case& c : cases) {
    auto w = MakeMessageWindow();
    w->secondsPerChar = c.secondsPerChar;
    w->SetText(text.c_str(), 0);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      g_FrameMs = c.frames[i];
      w->RenderPendingText();
      EXPECT_EQ(w->charIndex, c.indices[i]) << c.what << ", frame " << i;
    }
  }
}

TEST_F(TypewriterTest, LineBreaksTakeOneCharacterTimeEach) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> lines;  // lineIndex after each character time
    std::vector<int> indices;
  };
  const Case cases[] = {
      {"<n> then a line feed breaks once", std::string(kA) + "<n>\n" + kA, {0, 1, 1, 1}, {2, 6, 8, -1}},
      {"two line feeds break twice", std::string(kA) + "\n\n" + kA, {0, 1, 2, 2}, {2, 3, 4, 6}},
      {"<n> between two parts", std::string(kA) + "<n>" + kA, {0, 1, 1}, {2, 5, 7}},
      {"a text ending in <n> finishes at it", std::string(kA) + "<n>", {0, 1}, {2, -1}},
      {"a '<' that opens no <n> is a character", "<a<n", {0, 0, 0, 0, 0}, {1, 2, 3, 4, -1}},
  };
  for (const Case& c : cases) {
    auto w = MakeMessageWindow();
    w->SetText(c.text.c_str(), 0);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      Step(*w);
      EXPECT_EQ(w->lineIndex, c.lines[i]) << c.what << ", step " << i;
      EXPECT_EQ(w->charIndex, c.indices[i]) << c.what << ", step " << i;
    }
  }
  auto w = MakeMessageWindow();
  w->SetText((std::string(kA) + "<n>").c_str(), 0);
  Step(*w);
  Step(*w);
  EXPECT_EQ(w->typingFinished, 1);
}

TEST_F(TypewriterTest, A40thFullWidthCharacterEndsTheLineEvenWithRoomLeft) {
  auto w = MakeMessageWindow(4000);
  w->SetText(Repeat(kA, 41).c_str(), 0);
  for (int i = 0; i < 39; ++i) Step(*w);
  EXPECT_EQ(w->lineIndex, 0);
  EXPECT_EQ(w->lineBytes, 78);
  Step(*w);
  EXPECT_EQ(w->lineIndex, 1);
  EXPECT_EQ(w->lineBytes, 0);
  EXPECT_EQ(w->penX, 0);
  // Single-byte characters count one byte each.
  w->SetText(std::string(81, 'a').c_str(), 0);
  for (int i = 0; i < 79; ++i) Step(*w);
  EXPECT_EQ(w->lineIndex, 0);
  Step(*w);
  EXPECT_EQ(w->lineIndex, 1);
}

TEST_F(TypewriterTest, AGlyphThatWouldCrossTheRightEdgeMovesToTheNextLineFirst) {
  // Full-width glyphs at size 30 advance by half their inked width plus the spacing:
  // about 30 pixels. In a 100-pixel area three fit; the fourth wraps before it is drawn.
  auto w = MakeMessageWindow(100);
  w->SetText(Repeat(kA, 5).c_str(), 0);
  std::vector<int> pens;
  for (int i = 0; i < 3; ++i) {
    Step(*w);
    pens.push_back(w->penX);
  }
  ASSERT_EQ(w->lineIndex, 0);
  const int advance = pens[0];
  EXPECT_GT(advance, 20);
  EXPECT_LE(advance, 32);
  EXPECT_EQ(pens[1], 2 * advance);
  EXPECT_EQ(pens[2], 3 * advance);
  const int before = Draws();
  Step(*w);
  EXPECT_EQ(w->lineIndex, 1);
  EXPECT_EQ(w->penX, advance);  // drawn at the start of the new line
  EXPECT_EQ(Draws() - before, kDrawsPerGlyph);
}

TEST_F(TypewriterTest, FullWidthSpaceAdvancesAFullCellWithoutDrawing) {
  auto w = MakeMessageWindow();
  w->SetPitch(3, 2);
  w->SetText((std::string(kSpace) + kA).c_str(), 0);
  const int before = Draws();
  Step(*w);
  EXPECT_EQ(w->penX, 30 + 3);
  EXPECT_EQ(w->charIndex, 2);
  EXPECT_EQ(Draws(), before);
  Step(*w);
  EXPECT_EQ(Draws() - before, kDrawsPerGlyph);
}

TEST_F(TypewriterTest, ShowAllTypesTheWholeTextInOneFrameAndKeepsTheSpeed) {
  auto w = MakeMessageWindow();
  const std::string text = Repeat(kA, 6);
  w->SetText(text.c_str(), 0);
  g_FrameMs = 17;
  w->RenderPendingText();
  w->RenderPendingText();
  ASSERT_EQ(w->charIndex, 2);
  w->ShowAllText();
  const int before = Draws();
  const uint64_t glyphsBefore = w->glyphsDrawn;
  w->RenderPendingText();
  EXPECT_EQ(w->charIndex, -1);
  EXPECT_EQ(w->typingFinished, 1);
  EXPECT_EQ(w->showAllRequested, 0);
  EXPECT_FLOAT_EQ(w->secondsPerChar, 0.05f);
  // The whole text again, the first character over itself, in one draw.
  EXPECT_EQ(w->glyphsDrawn - glyphsBefore, 6u);
  EXPECT_EQ(Draws() - before, 1);
  w->ComputeStateFlags();
  EXPECT_EQ(w->stateFlags & 8, 0);

  // A new text cancels a pending request.
  w->ShowAllText();
  w->SetText(text.c_str(), 0);
  w->RenderPendingText();
  EXPECT_EQ(w->charIndex, 2);
  w->ComputeStateFlags();
  EXPECT_EQ(w->stateFlags & 8, 8);
}

TEST_F(TypewriterTest, AGlyphIsRenderedOnceAndTypedAgainFromItsCell) {
  // あいあいあ: two glyphs, two cells, however often they are typed.
  auto w = MakeMessageWindow();
  const std::string text = "\x82\xa0\x82\xa2\x82\xa0\x82\xa2\x82\xa0";
  w->SetText(text.c_str(), 0);
  w->ShowAllText();
  w->RenderPendingText();
  EXPECT_EQ(w->glyphsDrawn, 5u);
  EXPECT_EQ(w->glyphCellsUsed, 2);
  w->SetText(text.c_str(), 0);
  w->ShowAllText();
  w->RenderPendingText();
  EXPECT_EQ(w->glyphsDrawn, 10u);
  EXPECT_EQ(w->glyphCellsUsed, 2);
  // A new font starts with no glyphs.
  w->SetFont(0, 24, wtest::kGothic, 0);
  EXPECT_EQ(w->glyphCellsUsed, 0);
  EXPECT_TRUE(w->glyphCells.empty());
}

TEST_F(TypewriterTest, WhenEveryCellIsTakenTheListIsDrawnAndTheCellsStartOver) {
  // At size 400 a glyph's cell is 800 texels: the texture holds one.
  auto w = MakeMessageWindow(760, 400);
  ASSERT_EQ(w->glyphCellCount, 1);
  w->SetText("\x82\xa0\x82\xa2\x82\xa4", 0);  // あいう
  w->ShowAllText();
  const int before = Draws();
  w->RenderPendingText();
  EXPECT_EQ(w->typingFinished, 1);
  EXPECT_EQ(w->glyphsDrawn, 3u);
  // あ and い drawn before their cell was taken by the next glyph, then う at the end.
  EXPECT_EQ(Draws() - before, 3);
  EXPECT_EQ(w->glyphCellsUsed, 1);
}

// The glyph texture costs 4 MiB: a window that never types a character (the pop-up
// every scene has) must not make one, and the first glyph gets a texture blank
// everywhere its cells are not, to the last row.
TEST_F(TypewriterTest, TheGlyphTextureIsMadeBlankByTheFirstGlyph) {
  for (int size : {24, 31}) {  // cells that fill the texture's rows exactly, and not
    SCOPED_TRACE(size);
    auto w = MakeMessageWindow(760, size);
    EXPECT_EQ(w->glyphTexture, nullptr);
    w->SetText("\x81\x40", 0);  // a full-width space: no ink
    w->ShowAllText();
    w->RenderPendingText();
    EXPECT_EQ(w->glyphTexture, nullptr);
    w->SetText("\x82\xa0", 0);  // あ
    w->ShowAllText();
    w->RenderPendingText();
    ASSERT_NE(w->glyphTexture, nullptr);
    ASSERT_EQ(w->glyphCellsUsed, 1);
    gpu::SurfaceDesc desc{};
    w->glyphTexture->GetLevelDesc(0, &desc);
    gpu::LockedRect lr{};
    ASSERT_EQ(w->glyphTexture->LockRect(0, &lr, nullptr, gpu::LockFlags::ReadOnly), gpu::kOk);
    const uint32_t pitch = static_cast<uint32_t>(w->glyphSide + 2);
    int notBlank = 0;
    for (uint32_t y = 0; y < desc.height; ++y)
      for (uint32_t x = y < pitch ? pitch : 0; x < desc.width; ++x)
        notBlank += static_cast<const uint32_t*>(lr.bits)[static_cast<size_t>(y) * (lr.pitch / 4) + x] != 0x00FFFFFFu;
    w->glyphTexture->UnlockRect(0);
    EXPECT_EQ(notBlank, 0);
  }
}

TEST_F(TypewriterTest, EachCellIsFramedByACopyOfItsEdgeTexels) {
  // Filtering at a cell's edge must read what a texture of the glyph's own would clamp
  // to. At size 24 some hiragana reach their cell's edge; at 31 none do, but the frame
  // is there all the same.
  for (int size : {24, 31}) {
    SCOPED_TRACE(size);
    auto w = MakeMessageWindow(760, size);
    std::string text;
    for (int c = 0x829F; c <= 0x82F1; ++c) text += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    w->SetText(text.c_str(), 0);
    w->ShowAllText();
    w->RenderPendingText();
    ASSERT_EQ(w->glyphCellsUsed, 83);
    gpu::LockedRect lr{};
    ASSERT_EQ(w->glyphTexture->LockRect(0, &lr, nullptr, gpu::LockFlags::ReadOnly), gpu::kOk);
    const int side = w->glyphSide, pitch = side + 2, across = w->glyphCellsAcross;
    auto at = [&](int x, int y) {
      return static_cast<const uint32_t*>(lr.bits)[static_cast<size_t>(y) * (lr.pitch / 4) + x];
    };
    int inkedEdges = 0, wrong = 0;
    for (int cell = 0; cell < w->glyphCellsUsed; ++cell) {
      const int x0 = cell % across * pitch, y0 = cell / across * pitch;
      for (int i = 0; i < pitch; ++i) {
        const int in = std::clamp(i, 1, side);  // the border texel's neighbour inside
        wrong += at(x0 + i, y0) != at(x0 + in, y0 + 1);
        wrong += at(x0 + i, y0 + side + 1) != at(x0 + in, y0 + side);
        wrong += at(x0, y0 + i) != at(x0 + 1, y0 + in);
        wrong += at(x0 + side + 1, y0 + i) != at(x0 + side, y0 + in);
        inkedEdges += (at(x0 + in, y0 + 1) >> 24) != 0;
        inkedEdges += (at(x0 + in, y0 + side) >> 24) != 0;
        inkedEdges += (at(x0 + 1, y0 + in) >> 24) != 0;
        inkedEdges += (at(x0 + side, y0 + in) >> 24) != 0;
      }
    }
    w->glyphTexture->UnlockRect(0);
    EXPECT_EQ(wrong, 0);
    if (size == 24) EXPECT_GT(inkedEdges, 0);
  }
}

TEST_F(TypewriterTest, SetTextDropsTabsAndAnEmptyTextFinishesAtOnce) {
  auto w = MakeMessageWindow();
  w->SetText("a\tb\t", 0);
  EXPECT_EQ(w->text, "ab");
  EXPECT_EQ(w->typingFinished, 0);
  w->SetText("", 0);
  EXPECT_FALSE(w->IsTyping());
  const int before = Draws();
  w->RenderPendingText();
  EXPECT_EQ(w->typingFinished, 1);
  EXPECT_EQ(w->charIndex, -1);
  EXPECT_EQ(Draws(), before);
}

TEST_F(TypewriterTest, BadInputNeverLeavesTheTextOrTheTextures) {
  struct Case {
    const char* what;
    std::string text;
    int size;
    float areaWidth;
  };
  const Case cases[] = {
      {"a lone lead byte at the end", std::string(kA) + "\x82", 30, 760},
      {"a lead byte before a line feed", "\x82\n\x82", 30, 760},
      {"a lead byte before <n>", "\x82<n>", 30, 760},
      {"an area narrower than a glyph", Repeat(kA, 4), 30, 5},
      {"an area less than a pixel wide", Repeat(kA, 4), 30, 0.5f},
      {"a negative area", Repeat(kA, 4), 30, -40},
      {"font size 0", Repeat(kA, 3), 0, 760},
      {"a negative font size", Repeat(kA, 3), -8, 760},
      {"a font too large for any glyph texture", Repeat(kA, 3), 100000, 760},
      {"a tiny font", "gjpqy" + Repeat(kA, 3), 1, 760},
  };
  for (const Case& c : cases) {
    auto w = MakeMessageWindow(c.areaWidth, c.size);
    w->secondsPerChar = 0;
    w->SetText(c.text.c_str(), 0);
    w->RenderPendingText();
    // A window whose font could not be set up types nothing; every other one finishes.
    if (w->hasTextRenderer) {
      EXPECT_EQ(w->charIndex, -1) << c.what;
      EXPECT_EQ(w->typingFinished, 1) << c.what;
    }
  }
}

TEST_F(TypewriterTest, FontRecordAndTextAreaReadBackAsGiven) {
  auto w = MakeMessageWindow();
  const std::string longFace = std::string(60, 'x') + kA + "yy";  // 64 bytes
  w->SetFont(1, 24, longFace.c_str(), 700);
  FontRecord f;
  w->GetFont(&f);
  EXPECT_EQ(f.size, 24u);
  EXPECT_EQ(f.weight, 700u);
  EXPECT_EQ(f.fontType, 1);
  EXPECT_EQ(std::string(f.face), std::string(60, 'x') + kA);  // cut before a whole character
  EXPECT_EQ(w->charSpacing, 2);
  EXPECT_EQ(w->lineSpacing, 2);
  float area[4];
  w->SetTextArea(10, 12, 310, 90);
  w->GetTextArea(area);
  EXPECT_FLOAT_EQ(area[0], 10);
  EXPECT_FLOAT_EQ(area[3], 90);
  EXPECT_FLOAT_EQ(w->textWidth, 300);
  EXPECT_FLOAT_EQ(w->textHeight, 78);
  // Centre of the area from the page centre: the page's left edge is -400 at scale 1.
  EXPECT_FLOAT_EQ(w->textOffsetX, (-400 + 10 + -400 + 310) / 2.0f);
  EXPECT_FLOAT_EQ(w->textOffsetY, (-100 + 12 + -100 + 90) / 2.0f);
  EXPECT_EQ(w->textTarget->width, 300);
  EXPECT_EQ(w->textTarget->height, 78);

  // Fixed-pitch fonts advance by half the size per byte plus the spacing.
  w->SetText((std::string(kA) + "a").c_str(), 0);
  Step(*w);
  EXPECT_EQ(w->penX, 24 + 2 + 2);
  Step(*w);
  EXPECT_EQ(w->penX, 28 + 12 + 2 + 2);
}

TEST_F(TypewriterTest, BelowScaleOneATallAreaIsCutToTheScaledDesignHeight) {
  g_LayoutScale = 0.5f;
  auto w = MakeMessageWindow();
  w->SetTextArea(0, 10, 100, 400);
  EXPECT_FLOAT_EQ(w->textBottom, 10 + 360 - 1);
  EXPECT_FLOAT_EQ(w->textHeight, 359);
  w->SetTextArea(0, 10, 100, 300);
  EXPECT_FLOAT_EQ(w->textBottom, 300);
}

}  // namespace
