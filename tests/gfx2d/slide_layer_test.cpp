// The slider: value and knob over ranges (a range of one value, a knob that fills its
// track), one-step clicks on the track, drags that follow the mouse and end on release,
// the release callback, and the quads it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gfx2d/slide_layer.h"
#include "layer_fixture.h"
#include "window_fixture.h"

namespace {

class SlideLayerTest : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_LeftButtonHeld = 0;
    g_MouseOnControl = 0;
  }
  void TearDown() override {
    sliders_.clear();
    g_LeftButtonHeld = 0;
    LayerTest::TearDown();
  }

  // A slider set up as the engine sets one up: track width x height at (x, y), knob
  // knobW x knobH, shown at once.
  C_SlideLayer* MakeSlider(float width, float height, float knobW, float knobH, int32_t minimum, SlideAxis axis,
                           int32_t maximum, int32_t initial, float x = 0, float y = 0) {
    sliders_.push_back(std::make_unique<C_SlideLayer>());
    C_SlideLayer* s = sliders_.back().get();
    s->SetWindow(kWindowSlider, width, height, x, y, 0, 0);
    s->SetRange(knobW, knobH, minimum, axis, maximum, initial);
    s->SetColours(0x11111111, 0x22222222, 0x33333333, 0x44444444);
    s->Show(0);
    return s;
  }

  // One frame as the scene runs it: the mouse, then the update.
  static int Frame(C_SlideLayer* s, int x, int y, uint32_t events, bool held) {
    Mouse(x, y, events);
    g_LeftButtonHeld = held ? 1 : 0;
    const int r = s->HandleMouse(0);
    s->Update(0);
    return r;
  }

  static float KnobCentreX(C_SlideLayer* s) {
    int32_t r[4];
    s->KnobRect(r);
    return (r[0] + r[2]) / 2.0f;
  }

  wtest::GlobalsGuard globals_;
  std::vector<std::unique_ptr<C_SlideLayer>> sliders_;
};

TEST_F(SlideLayerTest, ValuesAreClampedIntoTheRangeAndAnEmptyRangeStaysAtItsStart) {
  struct Case {
    const char* what;
    int32_t minimum, maximum, initial;
    int32_t value;
    float ratio;
  };
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  const std::vector<Case> cases = {
      {"above the range", 0, 100, 150, 100, 1.0f},
      {"below the range", 0, 100, -5, 0, 0.0f},
      {"middle of 10..20", 10, 20, 15, 15, 0.5f},
      {"range 5..5", 5, 5, 5, 5, 0.0f},
      {"range 5..5 asked for 9", 5, 5, 9, 5, 0.0f},
      {"range 0..0 (history bar with one entry)", 0, 0, 0, 0, 0.0f},
      {"maximum below minimum", 20, 10, 15, 20, 0.0f},
      {"the whole int range", lo, hi, hi, hi, 1.0f},
  };
  for (const Case& c : cases) {
    C_SlideLayer* s = MakeSlider(220, 20, 20, 20, c.minimum, SlideAxis::kHorizontal, c.maximum, c.initial);
    EXPECT_EQ(s->GetResult(), c.value) << c.what;
    EXPECT_FLOAT_EQ(s->ratio, c.ratio) << c.what;
  }
}

TEST_F(SlideLayerTest, RatioSetsTheValueTruncatedAndNeverFromANonNumber) {
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 10, SlideAxis::kHorizontal, 20, 10);
  s->SetRatio(0.55f);
  EXPECT_EQ(s->value, 15);
  s->SetRatio(2.0f);
  EXPECT_EQ(s->value, 20);
  EXPECT_FLOAT_EQ(s->ratio, 1.0f);
  s->SetRatio(std::nanf(""));
  EXPECT_EQ(s->value, 10);
  EXPECT_FLOAT_EQ(s->ratio, 0.0f);
  // A range of one value: whatever the ratio, the value is that one.
  C_SlideLayer* one = MakeSlider(220, 20, 20, 20, 5, SlideAxis::kHorizontal, 5, 5);
  one->SetRatio(0.7f);
  EXPECT_EQ(one->value, 5);
}

TEST_F(SlideLayerTest, KnobRunsBetweenThePageEndsLessHalfAKnob) {
  // Horizontal, 220 wide at x 30: the knob centre runs from 30 - 100 to 30 + 100.
  C_SlideLayer* h = MakeSlider(220, 20, 20, 20, 10, SlideAxis::kHorizontal, 20, 10, 30, 0);
  EXPECT_FLOAT_EQ(h->trackStartX, -70);
  EXPECT_FLOAT_EQ(h->trackEndX, 130);
  EXPECT_FLOAT_EQ(KnobCentreX(h), -70);
  h->SetValue(15);
  EXPECT_FLOAT_EQ(KnobCentreX(h), 30);
  // Vertical, knob 32 x 100 in a page 32 x 400: the centre moves over 300 units.
  C_SlideLayer* v = MakeSlider(32, 400, 32, 100, 0, SlideAxis::kVertical, 10, 0);
  EXPECT_FLOAT_EQ(v->trackEndY - v->trackStartY, 300);
  int32_t r[4];
  v->KnobRect(r);
  EXPECT_EQ(r[1], -200);
  EXPECT_EQ(r[3], -100);
  v->SetValue(10);
  v->KnobRect(r);
  EXPECT_EQ(r[1], 100);
  EXPECT_EQ(r[3], 200);
  // Range 5..5: the knob sits at the track start.
  C_SlideLayer* one = MakeSlider(220, 20, 20, 20, 5, SlideAxis::kHorizontal, 5, 5);
  EXPECT_FLOAT_EQ(KnobCentreX(one), -100);
}

TEST_F(SlideLayerTest, APressOnTheTrackStepsOnceTowardTheMouse) {
  struct Case {
    const char* what;
    SlideAxis axis;
    int x, y;
    int32_t value;  // from 5
  };
  // Horizontal track x -110..110, knob 20 wide at value 5 of 0..10: x -10..10.
  // Vertical track y -110..110 the same way.
  const std::vector<Case> cases = {
      {"right of a horizontal knob", SlideAxis::kHorizontal, 60, 0, 6},
      {"left of a horizontal knob", SlideAxis::kHorizontal, -60, 0, 4},
      {"below a vertical knob", SlideAxis::kVertical, 0, 60, 6},
      {"above a vertical knob", SlideAxis::kVertical, 0, -60, 4},
  };
  for (const Case& c : cases) {
    C_SlideLayer* s = c.axis == SlideAxis::kHorizontal ? MakeSlider(220, 20, 20, 20, 0, c.axis, 10, 5)
                                                       : MakeSlider(20, 220, 20, 20, 0, c.axis, 10, 5);
    EXPECT_EQ(Frame(s, c.x, c.y, kLeftDownBit, true), kMousePressed) << c.what;
    EXPECT_EQ(s->value, c.value) << c.what;
    EXPECT_EQ(s->state, kSlidePressed) << c.what;
    // Holding the button does not repeat; the release ends the press.
    Frame(s, c.x, c.y, 0, true);
    Frame(s, c.x, c.y, 0, true);
    EXPECT_EQ(s->value, c.value) << c.what;
    EXPECT_EQ(Frame(s, c.x, c.y, kLeftUpBit, false), kMouseReleased) << c.what;
    EXPECT_EQ(s->state, kSlideHover) << c.what;
    // A second press steps once more.
    Frame(s, c.x, c.y, kLeftDownBit, true);
    EXPECT_EQ(s->value, c.value + (c.value - 5)) << c.what;
  }
  // At the end of the range a step stays there.
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 0, SlideAxis::kHorizontal, 10, 10);
  Frame(s, 105, 0, kLeftDownBit, true);
  Frame(s, 105, 0, kLeftUpBit, false);
  EXPECT_EQ(s->value, 10);
}

TEST_F(SlideLayerTest, ADragFollowsTheMouseAndEndsOnReleaseAnywhere) {
  // Range 10..20 on a track whose knob centre runs -100..100.
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 10, SlideAxis::kHorizontal, 20, 10);
  EXPECT_EQ(Frame(s, -100, 0, kLeftDownBit, true), kMousePressed);
  EXPECT_EQ(s->state, kSlideDragging);
  EXPECT_EQ(s->value, 10);  // a press on the knob starts a drag instead of a step
  Frame(s, 0, 0, 0, true);
  EXPECT_EQ(s->value, 15);
  // Off the slider, even far off, the drag goes on.
  Frame(s, 400, 300, 0, true);
  EXPECT_EQ(s->value, 20);
  Frame(s, -400, -300, 0, true);
  EXPECT_EQ(s->value, 10);
  Frame(s, 50, 200, 0, true);
  EXPECT_EQ(s->value, 17);
  // Released away from the slider: the drag ends at the next mouse step, and the knob
  // no longer follows.
  Frame(s, 50, 200, kLeftUpBit, false);
  EXPECT_EQ(s->state, kSlideNormal);
  Frame(s, -100, 200, 0, false);
  EXPECT_EQ(s->value, 17);
}

TEST_F(SlideLayerTest, DraggingAKnobThatFillsItsTrackKeepsTheValue) {
  struct Case {
    const char* what;
    int32_t minimum, maximum, initial;
  };
  // The history window's bar before it has entries: knob as long as the track.
  const std::vector<Case> cases = {{"range 0..0", 0, 0, 0}, {"range 5..5", 5, 5, 5}, {"range 0..10", 0, 10, 4}};
  for (const Case& c : cases) {
    C_SlideLayer* s = MakeSlider(32, 672, 32, 672, c.minimum, SlideAxis::kVertical, c.maximum, c.initial);
    const float ratio = s->ratio;
    Frame(s, 0, 0, kLeftDownBit, true);
    EXPECT_EQ(s->state, kSlideDragging) << c.what;
    for (int y : {100, -250, 336, 0}) {
      Frame(s, 0, y, 0, true);
      EXPECT_EQ(s->value, c.initial) << c.what;
      EXPECT_FLOAT_EQ(s->ratio, ratio) << c.what;
    }
  }
  // Range 5..5 on a long track: the drag moves nothing and reads no NaN.
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 5, SlideAxis::kHorizontal, 5, 5);
  Frame(s, -100, 0, kLeftDownBit, true);
  Frame(s, 60, 0, 0, true);
  EXPECT_EQ(s->value, 5);
  EXPECT_FLOAT_EQ(s->ratio, 0.0f);
}

TEST_F(SlideLayerTest, SizesThatAreNotNumbersGiveAKnobOfNoSize) {
  C_SlideLayer* s = MakeSlider(220, 20, std::nanf(""), std::numeric_limits<float>::infinity(), 0,
                               SlideAxis::kHorizontal, 10, 5);
  EXPECT_EQ(s->knobWidth, 0.0f);
  EXPECT_EQ(s->knobHeight, 0.0f);
  int32_t r[4];
  s->KnobRect(r);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[2], 0);
}

TEST_F(SlideLayerTest, ReleaseOfATrackPressCallsBackWithTheFirstEventString) {
  static std::vector<std::string> calls;
  calls.clear();
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 0, SlideAxis::kHorizontal, 10, 5);
  s->AddEventString("ev.evt?Changed");
  s->SetReleaseCallback(&wtest::TheScene(), [](LayerSceneHooks*, const char* file, const char* label) {
    calls.push_back(std::string(file) + "?" + label);
  });
  Frame(s, 60, 0, kLeftDownBit, true);
  Frame(s, 60, 0, kLeftUpBit, false);
  EXPECT_EQ(calls, std::vector<std::string>{"ev.evt?Changed"});
  // A drag of the knob (now at value 6, centre 20) released over the track is no track
  // press.
  Frame(s, 20, 0, kLeftDownBit, true);
  EXPECT_EQ(s->state, kSlideDragging);
  Frame(s, 60, 0, 0, true);
  Frame(s, 60, 0, kLeftUpBit, false);
  EXPECT_EQ(calls.size(), 1u);
  // Nor is a release with no press before it.
  Frame(s, 80, 0, kLeftUpBit, false);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SlideLayerTest, DisabledOrHiddenTakesNoMouse) {
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 0, SlideAxis::kHorizontal, 10, 5);
  s->SetEnabled(0);
  EXPECT_EQ(Frame(s, 60, 0, kLeftDownBit, true), 0);
  EXPECT_EQ(s->value, 5);
  EXPECT_EQ(g_MouseOnControl, 0);
  s->SetEnabled(1);
  EXPECT_EQ(s->state, kSlideNormal);
  s->shown = 0;
  EXPECT_EQ(Frame(s, 60, 0, kLeftDownBit, true), 0);
  EXPECT_EQ(s->value, 5);
}

TEST_F(SlideLayerTest, AtALayoutScaleOfTwoTheHitTestsScaleToo) {
  g_LayoutScale = 2.0f;
  // 220 design units wide: screen x -220..220; knob at value 5 covers -20..20.
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 0, SlideAxis::kHorizontal, 10, 5);
  Frame(s, 150, 0, kLeftDownBit, true);
  EXPECT_EQ(s->value, 6);
  Frame(s, 150, 0, kLeftUpBit, false);
  // The knob is now at 20 design units: screen 20..60. A drag to screen x 200 is design
  // 100, the track's end.
  Frame(s, 40, 0, kLeftDownBit, true);
  EXPECT_EQ(s->state, kSlideDragging);
  Frame(s, 200, 0, 0, true);
  EXPECT_EQ(s->value, 10);
}

TEST_F(SlideLayerTest, ThePictureTexturesTheKnobAndTheTrackKeepsItsSize) {
  WritePicture("knob.png", 8, 8, 0xFFFF0000);
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 0, SlideAxis::kHorizontal, 10, 5, 30, 40);
  s->SetPicture("knob.png", nullptr, 0);
  EXPECT_NE(s->Front()->texture, nullptr);
  EXPECT_EQ(s->Front()->width, 220);
  EXPECT_EQ(s->Front()->height, 20);
  EXPECT_FLOAT_EQ(s->Front()->x, 30);
  EXPECT_FLOAT_EQ(s->Front()->y, 40);
  EXPECT_FLOAT_EQ(s->Front()->scaleX, 1.0f);
}

TEST_F(SlideLayerTest, QuadsAreTheTrackThenABevelledKnobInTheColoursOfTheState) {
  struct Case {
    int32_t state;
    uint32_t track, knob;
  };
  const std::vector<Case> cases = {{kSlideDisabled, 0x11111111, 0x33333333}, {kSlideNormal, 0x11111111, 0x33333333},
                                   {kSlideHover, 0x22222222, 0x33333333},    {kSlidePressed, 0x22222222, 0x33333333},
                                   {4, 0x22222222, 0x33333333},              {5, 0x22222222, 0x44444444},
                                   {kSlideDragging, 0x22222222, 0x44444444}};
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 0, SlideAxis::kHorizontal, 10, 0);
  FrameVertex v[kSlideVertexCount];
  for (const Case& c : cases) {
    s->state = c.state;
    s->BuildQuads(0, v);
    EXPECT_EQ(v[0].diffuse, c.track) << c.state;
    EXPECT_EQ(v[6].diffuse, 0xFFFFFFFFu) << c.state;
    EXPECT_EQ(v[12].diffuse, 0xFF000000u) << c.state;
    EXPECT_EQ(v[18].diffuse, c.knob) << c.state;
  }
  // Track: the page rectangle from the screen's top left, 640 - 110 .. 640 + 110.
  EXPECT_FLOAT_EQ(v[0].x, 530);
  EXPECT_FLOAT_EQ(v[5].x, 750);
  EXPECT_FLOAT_EQ(v[0].y, 350);
  EXPECT_FLOAT_EQ(v[5].y, 370);
  // Knob at the start: 530 .. 550; light edge whole, dark from +1, face inset by 1.
  EXPECT_FLOAT_EQ(v[6].x, 530);
  EXPECT_FLOAT_EQ(v[11].x, 550);
  EXPECT_FLOAT_EQ(v[12].x, 531);
  EXPECT_FLOAT_EQ(v[12].y, 351);
  EXPECT_FLOAT_EQ(v[17].x, 550);
  EXPECT_FLOAT_EQ(v[18].x, 531);
  EXPECT_FLOAT_EQ(v[23].x, 549);
  EXPECT_FLOAT_EQ(v[23].y, 369);
}

TEST_F(SlideLayerTest, DrawsTheTrackUntexturedAndTheKnobWithThePicture) {
  WritePicture("knob.png", 8, 8, 0xFFFF0000);
  C_SlideLayer* s = MakeSlider(220, 20, 20, 20, 0, SlideAxis::kHorizontal, 10, 0);
  gpu::NullDevice* null = gpu::AsNullDevice(g_Device);
  ASSERT_NE(null, nullptr);
  null->ClearCalls();
  s->Draw();
  EXPECT_EQ(null->CountCalls("DrawPrimitiveUP TriangleList 2"), 1);
  EXPECT_EQ(null->CountCalls("DrawPrimitiveUP TriangleList 6"), 1);
  // The page fades the slider: its colour is the texture factor.
  EXPECT_EQ(null->CountCalls("SetRenderState TextureFactor " + std::to_string(0xFFFFFFFFu)), 1);
  // Hidden (alpha 0), nothing is drawn.
  s->SetAlpha(0, 0);
  null->ClearCalls();
  s->Draw();
  EXPECT_EQ(null->CountCalls("DrawPrimitiveUP"), 0);
}

}  // namespace
