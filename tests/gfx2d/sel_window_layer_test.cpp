// The selection window: lines counted from its text, choices picked on a release over a
// line or by the keys, the result read once, the jump to the chosen line's target, the
// choices given as text and target together, a device reset, and what it draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx2d/layer_2d_target.h"
#include "gfx2d/sel_window_layer.h"
#include "layer_fixture.h"
#include "platform/gpu/null_device.h"
#include "platform/window.h"
#include "support/engine_state.h"
#include "window_fixture.h"

namespace {

using Log = std::vector<std::string>;
Log g_jumps;

void RecordJump(LayerSceneHooks*, const char* file, const char* label) {
  g_jumps.push_back(std::string(file) + "?" + label);
}

// An 800 x 200 window at the centre with the text area 20,20 .. 780,180: lines from
// y -80 at a pitch of 32 (font size 30 plus line spacing 2), x -380 .. 380.
constexpr int kLineY[3] = {-64, -32, 0};  // the middle of lines 0, 1, 2

class SelWindowTest : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_jumps.clear();
    g_MouseOnControl = 0;
    testsupport::ResetInputState();
  }
  void TearDown() override {
    window_.reset();
    testsupport::ResetInputState();
    LayerTest::TearDown();
  }

  C_SelWindowLayer* MakeWindow(bool jump = true) {
    window_ = std::make_unique<C_SelWindowLayer>();
    window_->SetWindow(kWindowSelect, 800, 200, 0, 0, 0, 0);
    window_->SetTextArea(20, 20, 780, 180);
    window_->Show(0);
    if (jump) window_->SetJumpTarget(&wtest::TheScene(), RecordJump);
    return window_.get();
  }
  static std::vector<SelectChoice> Choices(std::initializer_list<const char*> names) {
    std::vector<SelectChoice> out;
    for (const char* n : names) out.push_back({n, std::string("sel.evt?") + n});
    return out;
  }
  // A mouse frame over (x, y) with the buttons of this frame.
  int MouseFrame(int x, int y, uint32_t events = 0) {
    Mouse(x, y, events);
    const int r = window_->HandleMouse(0);
    window_->Update(0);
    return r;
  }
  // Where the keys put the cursor, as the next frame reads it (centred).
  static void MouseFromCursor() {
    int x = 0, y = 0;
    win::GetCursorClientPos(&x, &y);
    Mouse(x - g_ScreenWidth / 2, y - g_ScreenHeight / 2);
  }
  static PadInput Pad(int32_t axis, int32_t button = 0) {
    PadInput p;
    p.axis1Y = axis;
    p.button = button;
    return p;
  }

  wtest::GlobalsGuard globals_;
  std::unique_ptr<C_SelWindowLayer> window_;
};

TEST_F(SelWindowTest, EveryLineOfTheTextIsAChoice) {
  struct Case {
    const char* text;
    int32_t count;
  };
  const std::vector<Case> cases = {
      {"", 0}, {"one", 1}, {"a\nb\nc", 3}, {"one\n", 2}, {"\n\n", 3}, {"a\tb\nc", 2},
  };
  C_SelWindowLayer* w = MakeWindow();
  for (const Case& c : cases) {
    w->hoverIndex = 1;
    w->SetText(c.text, 0);
    EXPECT_EQ(w->choiceCount, c.count) << c.text;
    EXPECT_EQ(w->hoverIndex, -1) << c.text;
    EXPECT_EQ(w->enabled, 0) << c.text;
  }
}

TEST_F(SelWindowTest, LinesSpanThePitchAndABorderBelongsToTheUpperLine) {
  C_SelWindowLayer* w = MakeWindow();
  w->SetChoices(Choices({"a", "b", "c"}));
  EXPECT_EQ(w->TextLeft(), -380);
  EXPECT_EQ(w->TextRight(), 380);
  EXPECT_EQ(w->TextTop(), -80);
  struct Case {
    int x, y, line;
  };
  const std::vector<Case> cases = {{0, -80, 0}, {0, -48, 0},  {0, -47, 1},  {-380, -16, 1}, {380, 16, 2},
                                   {0, -81, -1}, {0, 17, -1}, {-381, 0, -1}, {381, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(w->LineAt(c.x, c.y), c.line) << c.x << "," << c.y;
}

TEST_F(SelWindowTest, PressedOnOneLineAndReleasedOnTheNextChoosesTheNext) {
  C_SelWindowLayer* w = MakeWindow();
  w->SetChoices(Choices({"zero", "one", "two"}));
  w->SetEnabled(1);
  EXPECT_EQ(MouseFrame(0, kLineY[1], kLeftDownBit), 0);
  EXPECT_EQ(w->hoverIndex, 1);
  EXPECT_EQ(g_MouseOnControl, 1);
  EXPECT_TRUE(g_jumps.empty());  // a press only highlights
  MouseFrame(0, kLineY[2]);
  EXPECT_TRUE(g_jumps.empty());
  MouseFrame(0, kLineY[2], kLeftUpBit);
  EXPECT_EQ(g_jumps, Log{"sel.evt?two"});
  // The jump deactivated the window; the line is the result, once.
  EXPECT_EQ(w->enabled, 0);
  EXPECT_EQ(w->GetResult(), 2);
  EXPECT_EQ(w->GetResult(), -1);
  MouseFrame(0, kLineY[0], kLeftUpBit);
  EXPECT_EQ(g_jumps.size(), 1u);
}

// Press and release within one frame: chosen when the release came last (the button is
// up again), only highlighted when a new press followed the release.
TEST_F(SelWindowTest, APressReleasedWithinItsFrameChoosesTheLine) {
  struct Case {
    const char* what;
    uint8_t heldAfter;
    Log jumps;
  };
  const Case cases[] = {
      {"down then up", 0, {"sel.evt?one"}},
      {"up then down again", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_jumps.clear();
    C_SelWindowLayer* w = MakeWindow();
    w->SetChoices(Choices({"zero", "one"}));
    w->SetEnabled(1);
    g_LeftButtonHeld = c.heldAfter;
    MouseFrame(0, kLineY[1], kLeftDownBit | kLeftUpBit);
    EXPECT_EQ(g_jumps, c.jumps);
    EXPECT_EQ(w->hoverIndex, 1);
    g_LeftButtonHeld = 0;
  }
}

TEST_F(SelWindowTest, AWindowWhoseChoicesWereJustGivenOnlyHighlightsOnceActivated) {
  C_SelWindowLayer* w = MakeWindow();
  w->SetChoices(Choices({"a", "b"}));
  MouseFrame(0, kLineY[0], kLeftUpBit);
  EXPECT_EQ(w->hoverIndex, -1);
  EXPECT_EQ(w->GetResult(), -1);
  w->SetEnabled(1);
  MouseFrame(0, kLineY[0]);
  EXPECT_EQ(w->hoverIndex, 0);
  EXPECT_EQ(w->GetResult(), -1);
  // Setting a new text resets the hover, not the result.
  MouseFrame(0, kLineY[1], kLeftUpBit);
  w->SetChoices(Choices({"c", "d"}));
  EXPECT_EQ(w->hoverIndex, -1);
  EXPECT_EQ(w->GetResult(), 1);
}

TEST_F(SelWindowTest, ArrowsMoveTheCursorOntoALineAndEnterChoosesIt) {
  C_SelWindowLayer* w = MakeWindow();
  w->SetChoices(Choices({"zero", "one", "two"}));
  w->SetEnabled(1);
  const PadInput none = Pad(0), down = Pad(32767), up = Pad(-32767);
  int x = 0, y = 0;
  // Down with no line hovered goes to line 0: the cursor on its middle, client pixels.
  w->HandleKeys(down, none);
  EXPECT_EQ(w->hoverIndex, 0);
  win::GetCursorClientPos(&x, &y);
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 360 - 80 + 16);
  // Held down, no second step.
  w->HandleKeys(down, down);
  EXPECT_EQ(w->hoverIndex, 0);
  // Up on line 0 stays, and the cursor is put on line 0 again.
  win::WarpCursor(10, 10);
  w->HandleKeys(up, none);
  EXPECT_EQ(w->hoverIndex, 0);
  win::GetCursorClientPos(&x, &y);
  EXPECT_EQ(y, 360 - 80 + 16);
  w->HandleKeys(down, none);
  w->HandleKeys(down, none);
  w->HandleKeys(down, none);  // at the last line it stays
  EXPECT_EQ(w->hoverIndex, 2);
  // Enter held: the next mouse step finds the line under the cursor and chooses it.
  win::TranslateEvent(win::KeyEvent("Enter", true));
  w->HandleKeys(none, none);
  MouseFromCursor();
  w->HandleMouse(0);
  EXPECT_EQ(g_jumps, Log{"sel.evt?two"});
  EXPECT_EQ(w->GetResult(), 2);
}

TEST_F(SelWindowTest, APadButtonChoosesWhenItGoesDown) {
  C_SelWindowLayer* w = MakeWindow(false);
  w->SetChoices(Choices({"zero", "one"}));
  w->SetEnabled(1);
  w->HandleKeys(Pad(32767), Pad(0));
  w->HandleKeys(Pad(32767, 1), Pad(32767));
  MouseFromCursor();
  w->HandleMouse(0);
  EXPECT_EQ(w->GetResult(), 0);
  // Held from the frame before: no new choice.
  w->HandleKeys(Pad(0, 1), Pad(0, 1));
  w->HandleMouse(0);
  EXPECT_EQ(w->GetResult(), -1);
  // A confirmation with nothing under the mouse is dropped, not kept for later.
  w->HandleKeys(Pad(0, 2), Pad(0));
  Mouse(0, 300);
  w->HandleMouse(0);
  MouseFromCursor();
  w->HandleMouse(0);
  EXPECT_EQ(w->GetResult(), -1);
}

TEST_F(SelWindowTest, EnterHeldOverALineChoosesItEveryFrameTheWindowStaysActive) {
  win::TranslateEvent(win::KeyEvent("Enter", true));
  // Without a jump target the window stays active: every frame is a choice.
  C_SelWindowLayer* w = MakeWindow(false);
  w->SetChoices(Choices({"zero", "one"}));
  w->SetEnabled(1);
  for (int frame = 0; frame < 3; ++frame) {
    w->HandleKeys(Pad(0), Pad(0));
    MouseFrame(0, kLineY[1]);
    EXPECT_EQ(w->GetResult(), 1) << frame;
  }
  // With one, the first choice jumps and deactivates it.
  w->SetJumpTarget(&wtest::TheScene(), RecordJump);
  for (int frame = 0; frame < 3; ++frame) {
    w->HandleKeys(Pad(0), Pad(0));
    MouseFrame(0, kLineY[1]);
  }
  EXPECT_EQ(g_jumps, Log{"sel.evt?one"});
  // The keys do nothing for an inactive window.
  w->HandleKeys(Pad(32767), Pad(0));
  EXPECT_EQ(w->hoverIndex, 1);
}

TEST_F(SelWindowTest, EachLineStartsItsOwnChoicesTargetAcrossASecondSelection) {
  C_SelWindowLayer* w = MakeWindow();
  w->SetChoices(Choices({"first", "second"}));
  w->SetEnabled(1);
  MouseFrame(0, kLineY[1], kLeftUpBit);
  // A second selection replaces lines and targets together: line i is choice i.
  w->SetChoices(Choices({"third", "fourth", "fifth"}));
  EXPECT_EQ(w->choiceCount, 3);
  EXPECT_EQ(w->text, "third\nfourth\nfifth");
  EXPECT_EQ(w->eventStrings, (std::vector<std::string>{"sel.evt?third", "sel.evt?fourth", "sel.evt?fifth"}));
  w->SetEnabled(1);
  MouseFrame(0, kLineY[0], kLeftUpBit);
  EXPECT_EQ(g_jumps, (Log{"sel.evt?second", "sel.evt?third"}));
  // A line feed in a choice's text keeps it one line, so the lines after it stay on
  // their own targets.
  w->SetChoices({{"two\nlines", "sel.evt?A"}, {"next", "sel.evt?B"}});
  EXPECT_EQ(w->choiceCount, 2);
  w->SetEnabled(1);
  MouseFrame(0, kLineY[1], kLeftUpBit);
  EXPECT_EQ(g_jumps.back(), "sel.evt?B");
}

TEST_F(SelWindowTest, ALineWithoutATargetIsChosenWithoutAJump) {
  C_SelWindowLayer* w = MakeWindow();
  w->SetText("a\nb\nc", 0);
  w->SetEventStrings({"sel.evt?a"});
  w->SetEnabled(1);
  MouseFrame(0, kLineY[2], kLeftUpBit);
  EXPECT_TRUE(g_jumps.empty());
  EXPECT_EQ(w->GetResult(), 2);
  EXPECT_EQ(w->enabled, 1);
  MouseFrame(0, kLineY[0], kLeftUpBit);
  EXPECT_EQ(g_jumps, Log{"sel.evt?a"});
}

TEST_F(SelWindowTest, OffTheLinesThePictureLayersOwnInputRuns) {
  C_SelWindowLayer* w = MakeWindow();
  w->SetChoices(Choices({"a"}));
  w->SetEnabled(1);
  // Inside the window but below the only line: the picture layer's input, which
  // reports a release over it.
  EXPECT_EQ(MouseFrame(0, 60, kLeftUpBit), kMouseReleased);
  EXPECT_EQ(w->hoverIndex, -1);
  EXPECT_EQ(g_MouseOnControl, 0);
  EXPECT_EQ(w->GetResult(), -1);
  // A draggable window is dragged from there, and a release ends the drag.
  w->draggable = 1;
  EXPECT_EQ(MouseFrame(0, 60, kLeftDownBit), kMousePressed);
  MouseFrame(30, 80);
  EXPECT_FLOAT_EQ(w->Front()->x, 30);
  EXPECT_FLOAT_EQ(w->Front()->y, 20);
  MouseFrame(40, 80, kLeftUpBit);
  MouseFrame(100, 100);
  EXPECT_FLOAT_EQ(w->Front()->x, 30);
  // Over a line (moved with the window) the window takes the mouse as a control and
  // reports nothing.
  EXPECT_EQ(MouseFrame(30, 20 + kLineY[0], kLeftDownBit), 0);
  EXPECT_EQ(w->hoverIndex, 0);
  w->shown = 0;
  EXPECT_EQ(MouseFrame(30, 60, kLeftUpBit), 0);
}

TEST_F(SelWindowTest, ADeviceResetKeepsTheLinesTargetsAndActivation) {
  C_SelWindowLayer* w = MakeWindow();
  w->SetChoices(Choices({"a", "b"}));
  w->SetEnabled(1);
  w->ReleaseDeviceObjects();
  EXPECT_EQ(w->highlight, nullptr);
  EXPECT_EQ(w->textTarget, nullptr);
  w->RestoreDeviceObjects();
  EXPECT_NE(w->highlight, nullptr);
  EXPECT_NE(w->textTarget, nullptr);
  EXPECT_EQ(w->text, "a\nb");
  EXPECT_EQ(w->choiceCount, 2);
  EXPECT_EQ(w->enabled, 1);
  EXPECT_TRUE(w->savedText.empty());
  MouseFrame(0, kLineY[1], kLeftUpBit);
  EXPECT_EQ(g_jumps, Log{"sel.evt?b"});
}

TEST_F(SelWindowTest, TheHoverBarIsDrawnOnlyOverAHoveredLineOfAnActiveWindow) {
  gpu::NullDevice* null = gpu::AsNullDevice(g_Device);
  ASSERT_NE(null, nullptr);
  const std::string bar = "SetRenderState TextureFactor " + std::to_string(0x885275D4u);
  C_SelWindowLayer* w = MakeWindow(false);
  w->SetChoices(Choices({"a", "b"}));
  null->ClearCalls();
  w->Draw();
  EXPECT_EQ(null->CountCalls(bar), 0);
  w->SetEnabled(1);
  MouseFrame(0, kLineY[1]);
  null->ClearCalls();
  w->Draw();
  EXPECT_EQ(null->CountCalls(bar), 1);
  w->SetEnabled(0);
  null->ClearCalls();
  w->Draw();
  EXPECT_EQ(null->CountCalls(bar), 0);
}

TEST_F(SelWindowTest, TheBackdropIsBlackAtHalfTheWindowsAlpha) {
  gpu::NullDevice* null = gpu::AsNullDevice(g_Device);
  ASSERT_NE(null, nullptr);
  gpu::Texture* white = nullptr;
  ASSERT_TRUE(gpu::Succeeded(g_Device->CreateTexture(1, 1, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &white)));
  C_SelWindowLayer* w = MakeWindow();
  w->SetAlpha(0xC9, 0);
  null->ClearCalls();
  DrawWindowBackdrop(w, white);
  EXPECT_EQ(null->CountCalls("SetRenderState TextureFactor " + std::to_string(0x64u << 24)), 1);
  EXPECT_EQ(null->CountCalls("DrawPrimitive TriangleStrip"), g_QuadVertexBuffer ? 1 : 0);
  // A transparent window darkens nothing; without the white texture nothing is drawn.
  w->SetAlpha(0, 0);
  null->ClearCalls();
  DrawWindowBackdrop(w, white);
  DrawWindowBackdrop(window_.get(), nullptr);
  EXPECT_EQ(null->CountCalls("SetRenderState TextureFactor"), 0);
  white->Release();
}

}  // namespace
