// Push buttons and check boxes on the null device: the strip frame each state draws, the
// press-and-release that clicks, the mouse-over target, the mode toggles, the
// programmatic click, a button without a picture, and the check box that toggles on the
// press and stays still while a script runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx2d/button_layer.h"
#include "gfx2d/check_button_layer.h"
#include "layer_fixture.h"
#include "window_fixture.h"

namespace {

using Log = std::vector<std::string>;

// Fixture for both kinds of layer. Scene jumps and script lines raised by a click all land in
// log_, in the order they happen, so a test can check what ran and also what ran first.
class ButtonTest : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_FrameMs = 17;
    g_LeftButtonHeld = 0;
    g_MouseOnControl = 0;
    wtest::TheScene().Reset();
    // A jump is logged as its two parts joined again with "?", so it reads just like the event
    // string given to the layer. A script line gets the prefix "line " to tell the two apart.
    wtest::TheScene().onJump = [this](const std::string& f, const std::string& l) { log_.push_back(f + "?" + l); };
    wtest::TheScene().onLine = [this](const char* line) { log_.push_back(std::string("line ") + line); };
  }
  void TearDown() override {
    // The layers must go before the base class tears down: a button gives its texture back through
    // g_TextureFact when destroyed, and the members' own destructors would run only after
    // TearDown.
    buttons_.clear();
    checks_.clear();
    g_LeftButtonHeld = 0;
    LayerTest::TearDown();
  }

  // A button of 100 x 20 design pixels at (x, y), shown at once, its click jumping to
  // "a.evt?*click".
  C_ButtonLayer* MakeButton(const char* picture, float x = 0, float y = 0) {
    // The vector owns the button and the returned pointer only borrows it, so it is dead after
    // buttons_.clear(). Adding further buttons does not move the earlier ones.
    buttons_.push_back(std::make_unique<C_ButtonLayer>());
    C_ButtonLayer* b = buttons_.back().get();
    b->AttachScene(&wtest::TheScene());
    // Passing null skips SetPicture altogether, which is how a test gets a button that falls back
    // to the white picture.
    if (picture) b->SetPicture(picture, nullptr, 0);
    b->SetWindow(kWindowButton, 100, 20, x, y, 0, 0);
    b->SetClickCallback(&wtest::TheScene(), SceneJumpEvent, 0);
    b->AddEventString("a.evt?*click");
    b->Show(0);
    return b;
  }
  C_CheckButtonLayer* MakeCheck(float x = 0, float y = 0) {
    checks_.push_back(std::make_unique<C_CheckButtonLayer>());
    C_CheckButtonLayer* c = checks_.back().get();
    c->AttachScene(&wtest::TheScene());
    c->SetPicture("check.png", nullptr, 0);
    c->SetWindow(kWindowCheck, 40, 40, x, y, 0, 0);
    c->SetClickCallback(&wtest::TheScene(), SceneJumpEvent, 0);
    c->AddEventString("c.evt?*check");
    c->Show(0);
    return c;
  }
  // One frame as the scene runs it: the mouse, then the update.
  template <typename L>
  int Frame(L* layer, int x, int y, uint32_t events = 0) {
    // HandleMouse settles state and Update then carries it into shownState, so with this order a
    // press or click is already visible in shownState in the same frame. The value returned is
    // HandleMouse's own result.
    Mouse(x, y, events);
    const int r = layer->HandleMouse(0);
    layer->Update(0);
    return r;
  }
  Log Take() {
    Log out;
    // The swap empties log_, so each check sees just what was logged since the previous Take.
    out.swap(log_);
    return out;
  }

  wtest::GlobalsGuard globals_;
  Log log_;
  std::vector<std::unique_ptr<C_ButtonLayer>> buttons_;
  std::vector<std::unique_ptr<C_CheckButtonLayer>> checks_;
};

TEST_F(ButtonTest, EachStripDrawsTheFrameOfItsDrawnState) {
  struct Case {
    const char* picture;
    int32_t frames;
    uint8_t minimum;
    float uScale;
    float offsets[5];  // drawn state 0 .. 4
  };
  // This is slightly below one third. EXPECT_FLOAT_EQ tolerates 4 units in the last place and the
  // float nearest 1/3 (0x3eaaaaab) lies 12 away, so writing 1.0f / 3 here would fail.
  const float third = std::bit_cast<float>(0x3eaaaa9fu);
  // A digit 1 to 4 after "sep" sets the frame count, and states beyond the last frame stay on it:
  // with four frames, state 4 draws frame 3 at 0.75. Two frames are special in that states 0 and 1
  // share the first. The "minimum" strip shows 0.49 of the width from 0 or 0.51, which leaves a
  // thin gap in the middle undrawn.
  const Case cases[] = {
      {"plain.png", 5, 0, 0.2f, {0, 0.2f, 0.4f, 0.6f, 0.8f}},
      {"btn_sep7.png", 5, 0, 0.2f, {0, 0.2f, 0.4f, 0.6f, 0.8f}},  // no digit 1 to 4: five frames
      {"btn_sep4.png", 4, 0, 0.25f, {0, 0.25f, 0.5f, 0.75f, 0.75f}},
      {"btn_sep3.png", 3, 0, third, {0, 0.3333f, 0.6666f, 0.6666f, 0.6666f}},
      {"btn_sep2.png", 2, 0, 0.5f, {0, 0, 0.5f, 0.5f, 0.5f}},
      {"btn_sep2_minimum.png", 2, 1, 0.49f, {0, 0, 0.51f, 0.51f, 0.51f}},
      {"btn_sep1.png", 1, 0, 1.0f, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    WritePicture(c.picture, 100, 20, 0xFFFFFFFF);
    C_ButtonLayer* b = MakeButton(c.picture);
    EXPECT_EQ(b->frameCount, c.frames) << c.picture;
    EXPECT_EQ(b->minimum, c.minimum) << c.picture;
    // The width is (picture width + 1) / frames in whole numbers: 101 / 5 = 20 and 101 / 3 = 33.
    // The added one shows in the single-frame strip, which gets 101 rather than 100.
    EXPECT_EQ(b->frameWidth, 101 / c.frames) << c.picture;
    for (int s = 0; s < 5; ++s) {
      b->state = s;
      b->Update(0);
      ASSERT_EQ(b->shownState, s);
      b->Draw();
      const LayerPage* p = b->Front();
      EXPECT_FLOAT_EQ(p->uvScaleU, c.uScale) << c.picture << " state " << s;
      EXPECT_FLOAT_EQ(p->uvOffsetU, c.offsets[s]) << c.picture << " state " << s;
      EXPECT_FLOAT_EQ(p->uvScaleV, 1.0f);
      EXPECT_FLOAT_EQ(p->uvOffsetV, 0.0f);
    }
  }
}

TEST_F(ButtonTest, HoverPressAndReleaseInsideClickOnceAndFlashTheClickedFrame) {
  WritePicture("plain.png", 100, 20, 0xFFFFFFFF);
  C_ButtonLayer* b = MakeButton("plain.png");
  b->AddClickCommand("@[Clicked]");
  // The window is centred on its position, so this button covers x -50 to 50 and y -10 to 10. The
  // mouse at x 200 misses it, while (10, 5) is inside.
  EXPECT_EQ(Frame(b, 200, 0), 0);
  EXPECT_EQ(b->state, kButtonNormal);
  EXPECT_EQ(g_MouseOnControl, 0);

  EXPECT_EQ(Frame(b, 10, 5), 0);
  EXPECT_EQ(b->state, kButtonHover);
  EXPECT_EQ(g_MouseOnControl, 1);

  // The held flag is the button's level and the event bits are its edges. The tests set both by
  // hand, since Frame passes on the events alone.
  g_LeftButtonHeld = 1;
  EXPECT_EQ(Frame(b, 10, 5, kLeftDownBit), kMousePressed);
  EXPECT_EQ(b->shownState, kButtonPressed);
  EXPECT_EQ(Frame(b, 12, 5), 0) << "held over the button it stays pressed";
  EXPECT_EQ(b->shownState, kButtonPressed);
  EXPECT_TRUE(Take().empty());

  g_LeftButtonHeld = 0;
  EXPECT_EQ(Frame(b, 12, 5, kLeftUpBit), kMouseReleased);
  // The order is part of the check: the click callback's jump comes first, then the added command.
  EXPECT_EQ(Take(), (Log{"a.evt?*click", "line @[Clicked]"}));
  EXPECT_EQ(b->shownState, kButtonClicked);
  // The clicked frame must still give way to hover, so the button may not count as at rest even
  // though the mouse has stopped.
  EXPECT_FALSE(b->AtRest());
  EXPECT_EQ(Frame(b, 12, 5), 0);
  EXPECT_EQ(b->shownState, kButtonHover) << "the clicked frame lasts one frame";
  EXPECT_TRUE(Take().empty());
}

TEST_F(ButtonTest, APressReleasedOutsideIsLost) {
  WritePicture("plain.png", 100, 20, 0xFFFFFFFF);
  C_ButtonLayer* b = MakeButton("plain.png");
  g_LeftButtonHeld = 1;
  Frame(b, 0, 0, kLeftDownBit);
  ASSERT_EQ(b->state, kButtonPressed);
  // Leaving the button while it is held drops the press for good: the state falls back to normal
  // and nothing remembers that the press began here.
  Frame(b, 0, 100);
  EXPECT_EQ(b->state, kButtonNormal);
  g_LeftButtonHeld = 0;
  EXPECT_EQ(Frame(b, 0, 100, kLeftUpBit), 0);
  // Coming back and releasing over it is not a click either.
  EXPECT_EQ(Frame(b, 0, 0, kLeftUpBit), kMouseReleased);
  // kMouseReleased only says that the button came up over this layer. A click needs the press as
  // well, so the state is hover and the log stays empty.
  EXPECT_EQ(b->state, kButtonHover);
  EXPECT_TRUE(Take().empty());
}

// Press and release both within one frame: the order decides, and only the button no
// longer held (the release came last) tells it.
TEST_F(ButtonTest, APressReleasedWithinItsFrameClicks) {
  WritePicture("plain.png", 100, 20, 0xFFFFFFFF);
  struct Case {
    const char* what;
    int x;
    uint8_t heldAfter;
    int result;
    int32_t state;
    Log log;
  };
  // With both bits set, heldAfter settles the order. Not held means the release came last and
  // completes a click; held means the press came last, so the button is pressed and nothing has
  // run yet.
  const Case cases[] = {
      {"down then up over the button", 10, 0, kMouseReleased, kButtonClicked, {"a.evt?*click"}},
      {"up then down again: a new press held", 10, 1, kMousePressed, kButtonPressed, {}},
      {"down then up beside the button", 200, 0, 0, kButtonNormal, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    buttons_.clear();
    C_ButtonLayer* b = MakeButton("plain.png");
    // A frame without events first puts the mouse in place, so the two bits that follow are the
    // only change being tested.
    Frame(b, c.x, 5);
    g_LeftButtonHeld = c.heldAfter;
    EXPECT_EQ(Frame(b, c.x, 5, kLeftDownBit | kLeftUpBit), c.result);
    EXPECT_EQ(b->state, c.state);
    EXPECT_EQ(Take(), c.log);
    g_LeftButtonHeld = 0;
  }
}

TEST_F(ButtonTest, ADisabledButtonDrawsFrameZeroAndIgnoresMouseAndClick) {
  WritePicture("plain.png", 100, 20, 0xFFFFFFFF);
  C_ButtonLayer* b = MakeButton("plain.png");
  b->SetEnabled(0);
  EXPECT_EQ(b->state, kButtonDisabled);
  EXPECT_EQ(Frame(b, 0, 0, kLeftDownBit), 0);
  EXPECT_EQ(Frame(b, 0, 0, kLeftUpBit), 0);
  b->Click();
  b->Update(0);
  EXPECT_TRUE(Take().empty());
  b->Draw();
  EXPECT_FLOAT_EQ(b->Front()->uvOffsetU, 0.0f);
  b->SetEnabled(1);
  // Enabling returns to normal although the mouse was last over the button; hover has to come from
  // a later HandleMouse.
  EXPECT_EQ(b->state, kButtonNormal);
}

TEST_F(ButtonTest, ClickRunsTheCallbackUnlessSuppressedAndTheCommandsAlways) {
  WritePicture("plain.png", 100, 20, 0xFFFFFFFF);
  C_ButtonLayer* b = MakeButton("plain.png");
  b->AddClickCommand("@[One]");
  b->Click();
  EXPECT_EQ(b->state, kButtonClicked);
  EXPECT_EQ(Take(), (Log{"a.evt?*click", "line @[One]"}));
  // The flag holds back only the callback set with SetClickCallback, so the jump is missing from
  // the log while the command still runs.
  b->callbackSuppressed = 1;
  b->Click();
  EXPECT_EQ(Take(), (Log{"line @[One]"}));
}

TEST_F(ButtonTest, TheMouseOverTargetRunsOnEnteringAndAgainAfterAClick) {
  WritePicture("plain.png", 100, 20, 0xFFFFFFFF);
  C_ButtonLayer* b = MakeButton("plain.png");
  // The target goes with the change into hover. Entering runs it once, staying does not, and the
  // clicked frame ends in a new change into hover, which runs it again without the mouse having
  // left.
  b->SetOwnEvent("o.evt?*over");
  Frame(b, 0, 0);
  EXPECT_EQ(Take(), (Log{"o.evt?*over"}));
  Frame(b, 5, 0);
  EXPECT_TRUE(Take().empty()) << "staying over it";
  Frame(b, 5, 0, kLeftDownBit);
  Frame(b, 5, 0, kLeftUpBit);
  EXPECT_EQ(Take(), (Log{"a.evt?*click"}));
  Frame(b, 5, 0);
  EXPECT_EQ(Take(), (Log{"o.evt?*over"})) << "the frame after the clicked frame";
  Frame(b, 5, 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(ButtonTest, AModeToggleDrawsItsToggleStateWhateverTheMouseDoes) {
  WritePicture("winBtnAuto.png", 100, 20, 0xFFFFFFFF);
  C_ButtonLayer* b = MakeButton("winBtnAuto.png");
  ASSERT_EQ(b->toggle, 1);
  // A toggle draws from toggleState instead of state: 3 * 0.2 = 0.6 with the mouse far away, and
  // later 1 * 0.2 = 0.2 even while it is being pressed.
  b->toggleState = 3;
  Frame(b, 300, 300);
  b->Draw();
  EXPECT_FLOAT_EQ(b->Front()->uvOffsetU, 0.6f);
  b->toggleState = 1;
  Frame(b, 0, 0, kLeftDownBit);
  b->Draw();
  EXPECT_FLOAT_EQ(b->Front()->uvOffsetU, 0.2f);

  WritePicture("other.png", 100, 20, 0xFFFFFFFF);
  b->SetPicture("other.png", nullptr, 0);
  b->SetWindow(kWindowButton, 100, 20, 0, 0, 0, 0);
  EXPECT_EQ(b->toggle, 0) << "set up with another picture it is a plain button";
}

TEST_F(ButtonTest, TheCharacterSelectStripLeavesBandsOutOfItsHitTest) {
  WritePicture("btn_sep2_selchara.png", 100, 200, 0xFFFFFFFF);
  WritePicture("plain.png", 100, 200, 0xFFFFFFFF);
  C_ButtonLayer* sel = MakeButton("btn_sep2_selchara.png");
  C_ButtonLayer* plain = MakeButton("plain.png");
  for (C_ButtonLayer* b : {sel, plain}) {
    // MakeButton sets a height of 20, so the window is set again at the full 200 to give the bands
    // room.
    b->SetWindow(kWindowButton, 100, 200, 0, 0, 0, 0);
  }
  // The page spans y -100 .. 100; the strip's button only -43 .. 34.
  struct Case {
    int y;
    bool sel, plain;
  };
  // Both ends of a range count as hits. The strip therefore ignores 57 rows at the top (-100 to
  // -44) and 66 at the bottom (35 to 100), while the plain button takes them all.
  for (const Case& c : {Case{-100, false, true}, Case{-44, false, true}, Case{-43, true, true}, Case{34, true, true},
                        Case{35, false, true}, Case{100, false, true}, Case{101, false, false}}) {
    EXPECT_EQ(sel->HitTest(0, c.y), c.sel) << c.y;
    EXPECT_EQ(plain->HitTest(0, c.y), c.plain) << c.y;
  }
}

TEST_F(ButtonTest, AButtonWithoutAPictureTakesTheWhitePicturesSize) {
  // Before the white picture was ever read its size is the cache's default one.
  C_ButtonLayer* early = MakeButton(nullptr);
  EXPECT_EQ(early->Front()->width, 32);
  EXPECT_FLOAT_EQ(early->Front()->scaleX, 100.0f / 32);
  EXPECT_FLOAT_EQ(early->Front()->scaleY, 20.0f / 32);

  WritePicture(kControlWhitePicture, 4, 8, 0xFFFFFFFF);
  // Acquiring the picture makes its real 4 x 8 size known to buttons set up from now on. It also
  // holds one reference of the test's own, which Release gives back at the end.
  g_TextureFact->Acquire(kControlWhitePicture, 1);
  g_LayoutScale = 2.0f;
  C_ButtonLayer* b = MakeButton(nullptr, 10, 0);
  const LayerPage* p = b->Front();
  EXPECT_EQ(p->width, 4);
  EXPECT_EQ(p->height, 8);
  EXPECT_FLOAT_EQ(p->scaleX, 2.0f * 100 / 4);
  EXPECT_FLOAT_EQ(p->scaleY, 2.0f * 20 / 8);
  // At layout scale 2 the centre x 10 lands on 20 and half the width is 100, so the right edge is
  // at 120: 119 hits and 121 misses.
  EXPECT_TRUE(b->HitTest(20 + 99, 0));
  EXPECT_FALSE(b->HitTest(20 + 101, 0));
  b->Draw();
  // One reference is the test's and one belongs to b. The early button was never drawn and holds
  // none, otherwise this would be 3.
  EXPECT_EQ(g_TextureFact->RefCount(kControlWhitePicture), 2) << "the button draws with the white picture";
  buttons_.clear();
  EXPECT_EQ(g_TextureFact->RefCount(kControlWhitePicture), 1) << "and gives it back when it goes";
  g_TextureFact->Release(kControlWhitePicture);

  checks_.push_back(std::make_unique<C_CheckButtonLayer>());
  C_CheckButtonLayer* c = checks_.back().get();
  c->SetWindow(kWindowCheck, 40, 40, 0, 0, 0, 0);
  EXPECT_TRUE(std::isfinite(c->Front()->scaleX));
  // Comparing the product keeps the check independent of the white picture's width: 40 design
  // pixels at scale 2 are 80 on screen. The finite check before it catches a division by a zero
  // width.
  EXPECT_FLOAT_EQ(c->Front()->scaleX * c->Front()->width, 80.0f);
}

TEST_F(ButtonTest, ACheckButtonTogglesOnThePressAndNotWhileAScriptRuns) {
  WritePicture("check.png", 80, 20, 0xFFFFFFFF);
  C_CheckButtonLayer* c = MakeCheck();
  EXPECT_EQ(c->frameWidth, 81 / 4);
  EXPECT_EQ(Frame(c, 5, 5), 0);
  EXPECT_EQ(c->state, kButtonHover);
  // The press alone flips the box and runs the callback, so unlike a push button it has no way to
  // back out by releasing elsewhere.
  EXPECT_EQ(Frame(c, 5, 5, kLeftDownBit), kMousePressed);
  EXPECT_EQ(c->checked, 1);
  EXPECT_EQ(Take(), (Log{"c.evt?*check"}));
  EXPECT_EQ(Frame(c, 5, 5, kLeftUpBit), kMouseReleased);
  EXPECT_EQ(c->checked, 1) << "the release changes nothing";
  EXPECT_TRUE(Take().empty());

  // Unlike a button it ignores the suppression flag.
  c->callbackSuppressed = 1;
  Frame(c, 5, 5, kLeftDownBit);
  EXPECT_EQ(c->checked, 0);
  EXPECT_EQ(Take(), (Log{"c.evt?*check"}));

  // While the scene's script runs, a press over the box is refused completely: the result is 0,
  // the mark stays and nothing is logged. Once the script waits, the same press works again.
  wtest::TheScene().eventState = kEventRunning;
  EXPECT_EQ(Frame(c, 5, 5, kLeftDownBit), 0);
  EXPECT_EQ(c->checked, 0);
  EXPECT_TRUE(Take().empty());
  wtest::TheScene().eventState = kEventWaiting;
  EXPECT_EQ(Frame(c, 5, 5, kLeftDownBit), kMousePressed);
  EXPECT_EQ(c->checked, 1);

  EXPECT_EQ(Frame(c, 100, 5, kLeftDownBit), 0);
  EXPECT_EQ(c->state, kButtonNormal);
  c->SetEnabled(0);
  EXPECT_EQ(Frame(c, 5, 5, kLeftDownBit), 0);
  EXPECT_EQ(c->checked, 1);
}

TEST_F(ButtonTest, ACheckButtonDrawsItsBoxByStateAndTheMarkOverIt) {
  WritePicture("check.png", 80, 20, 0xFFFFFFFF);
  C_CheckButtonLayer* c = MakeCheck();
  struct Case {
    int32_t state;
    uint8_t checked;
    float lastOffset;  // the last quad drawn: the mark when checked, else the box
  };
  // The strip has four frames of 0.25 each: states 0 to 2 pick the box and frame 3 is the mark.
  // Box and mark are drawn through the same page, so after Draw it holds the offset of whichever
  // came last, 0.75 when checked.
  for (const Case& k : {Case{0, 0, 0.0f}, Case{1, 0, 0.25f}, Case{2, 0, 0.5f}, Case{1, 1, 0.75f}}) {
    c->state = k.state;
    c->checked = k.checked;
    c->Draw();
    EXPECT_FLOAT_EQ(c->Front()->uvScaleU, 0.25f);
    EXPECT_FLOAT_EQ(c->Front()->uvOffsetU, k.lastOffset) << k.state << " " << int(k.checked);
  }
}

}  // namespace

TEST_F(ButtonTest, AFrameThatChangesTheShownStateIsNotAtRest) {
  // The scene sets the state between updates (enabled when its script starts to wait);
  // the frame of that update draws a new picture, so it cannot be kept from the last one.
  WritePicture("plain.png", 100, 20, 0xFFFFFFFF);
  C_ButtonLayer* b = MakeButton("plain.png");
  struct Step {
    int32_t state;  // set before the frame
    bool atRest;    // after it
  };
  // A step is at rest only if its state equals the one shown before it. Setting disabled over
  // normal is a change, repeating it is not, and going back to normal is a change again.
  const std::vector<Step> steps = {{kButtonDisabled, false}, {kButtonDisabled, true}, {kButtonNormal, false},
                                   {kButtonNormal, true}, {kButtonDisabled, false}};
  // This first frame shows the normal state, so step 0 is a real change. The mouse stays at x 200,
  // off the button, so that HandleMouse does not turn normal into hover.
  Frame(b, 200, 0);
  for (size_t i = 0; i < steps.size(); ++i) {
    b->state = steps[i].state;
    Frame(b, 200, 0);
    EXPECT_EQ(b->AtRest(), steps[i].atRest) << i;
  }
}
