// The typewriter's clock, line breaking and bad input, on the null device with the
// installed fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx2d/window_layer.h"
#include "platform/gpu/null_device.h"
#include "window_fixture.h"
#include "support/null_device.h"

namespace {

using wtest::MakeMessageWindow;
using wtest::Step;

// One draw a glyph: the eight outline copies and the glyph twice in one list.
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
  w->RenderPendingText();
  EXPECT_EQ(w->charIndex, -1);
  EXPECT_EQ(w->typingFinished, 1);
  EXPECT_EQ(w->showAllRequested, 0);
  EXPECT_FLOAT_EQ(w->secondsPerChar, 0.05f);
  // The whole text again, the first character over itself.
  EXPECT_EQ(Draws() - before, 6 * kDrawsPerGlyph);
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
