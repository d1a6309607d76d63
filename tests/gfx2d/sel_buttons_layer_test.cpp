// The selection-button grid on the null device: where items go, the scroll range and
// knob, scrolling by wheel a row at a time with only the visible count drawn and taking
// the mouse, several columns scrolling no further than their last row, a layout of no
// columns, and emptying by layout and by hiding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx2d/sel_buttons_layer.h"
#include "layer_fixture.h"
#include "window_fixture.h"

namespace {

using Log = std::vector<std::string>;
constexpr float kUnplaced = 9999.0f;

// A grid 400 x 300 at the screen centre (x -200 .. 200, y -150 .. 150 at scale 1) with
// cells of 100 x 20 and no margins or spacing: item k of one column sits at x -150,
// y -140 + 20 k.
class GridTest : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_FrameMs = 17;
    g_WheelSteps = 0;
    g_LeftButtonHeld = 0;
    wtest::TheScene().Reset();
    wtest::TheScene().onJump = [this](const std::string& f, const std::string& l) { log_.push_back(f + "?" + l); };
    grid_ = std::make_unique<C_SelButtonsLayer>();
    grid_->AttachScene(&wtest::TheScene());
    grid_->SetWindow(kWindowSelButton, 400, 300, 0, 0, 0, 0);
    grid_->SetButtonParts(nullptr, 100, 20);
  }
  void TearDown() override {
    grid_.reset();
    g_WheelSteps = 0;
    LayerTest::TearDown();
  }

  void Fill(int columns, int visible, int count) {
    grid_->SetLayout(columns, visible, 0, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      grid_->AddItem(("f" + n).c_str(), ("*l" + n).c_str(), "");
    }
  }
  // Shown at once, and one update so it is ready to scroll.
  void ShowReady() {
    grid_->Show(0);
    grid_->Update(0);
    ASSERT_EQ(grid_->ready, 1);
  }
  void Wheel(int steps) {
    g_WheelSteps = steps;
    grid_->Update(0);
    g_WheelSteps = 0;
  }
  // The items the draw placed, by index.
  std::vector<int> Drawn() {
    for (C_ButtonLayer* item : grid_->items) item->Front()->y = kUnplaced;
    grid_->Draw();
    std::vector<int> out;
    for (size_t k = 0; k < grid_->items.size(); ++k)
      if (grid_->items[k]->Front()->y != kUnplaced) out.push_back(static_cast<int>(k));
    return out;
  }
  // A press and a release at one point, each a frame of mouse and update.
  int ClickAt(int x, int y) {
    Mouse(x, y, kLeftDownBit);
    grid_->HandleMouse(0);
    grid_->Update(0);
    Mouse(x, y, kLeftUpBit);
    const int r = grid_->HandleMouse(0);
    grid_->Update(0);
    return r;
  }
  static std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
  }
  Log Take() {
    Log out;
    out.swap(log_);
    return out;
  }

  wtest::GlobalsGuard globals_;
  std::unique_ptr<C_SelButtonsLayer> grid_;
  Log log_;
};

TEST_F(GridTest, TheScrollRangeAndKnobFollowTheRowsThatDoNotFit) {
  struct Case {
    int columns, visible, count;
    int32_t range;
    float knob;
  };
  const float track = 300 - 32;
  const Case cases[] = {
      {1, 15, 20, 5, std::max(16.0f, track / 6)},
      {1, 15, 15, 0, track},  // everything fits: no range
      {1, 15, 200, 185, 16.0f},
      {3, 6, 20, 5, track / 6},  // 7 rows, 2 in view
      {3, 15, 15, 0, track},
  };
  for (const Case& c : cases) {
    Fill(c.columns, c.visible, c.count);
    grid_->Show(0);
    EXPECT_EQ(grid_->ScrollRange(), c.range) << c.columns << " " << c.count;
    EXPECT_EQ(grid_->slider->maximum, c.range);
    EXPECT_EQ(grid_->slider->value, 0);
    EXPECT_FLOAT_EQ(grid_->slider->knobHeight, c.knob) << c.columns << " " << c.count;
    EXPECT_FLOAT_EQ(grid_->slider->knobWidth, 20.0f);
  }
}

TEST_F(GridTest, ItemsFillRowsFromTheGridsTopLeftCorner) {
  grid_->SetLayout(3, 15, 5, 7, 10, 4);
  for (int i = 0; i < 6; ++i) grid_->AddItem("f", "*l", "");
  EXPECT_EQ(grid_->lastAddedIndex, 5);
  const LayerPage* item4 = grid_->items[4]->Front();
  // Column 1 of row 1: -200 + (10 + 100) + 50 + 5 and -150 + (4 + 20) + 10 + 7.
  EXPECT_FLOAT_EQ(item4->x, -35.0f);
  EXPECT_FLOAT_EQ(item4->y, -109.0f);
  EXPECT_FLOAT_EQ(grid_->items[3]->Front()->x, -145.0f) << "item 3 starts row 1";
  EXPECT_EQ(grid_->items[4]->kind, kWindowButton);
  EXPECT_EQ(grid_->items[4]->eventStrings, (std::vector<std::string>{"f?*l"}));
}

TEST_F(GridTest, ALayoutOfNoColumnsTakesOne) {
  for (int columns : {0, -3}) {
    Fill(columns, 15, 3);
    EXPECT_EQ(grid_->columns, 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(grid_->items[k]->Front()->x, -150.0f);
      EXPECT_FLOAT_EQ(grid_->items[k]->Front()->y, -140.0f + 20 * k);
    }
    ShowReady();
    EXPECT_EQ(Drawn(), Range(0, 2));
  }
}

TEST_F(GridTest, TheWheelScrollsByRowsAndOnlyTheVisibleItemsDrawAndTakeClicks) {
  Fill(1, 15, 20);
  ShowReady();
  EXPECT_EQ(Drawn(), Range(0, 14));
  Wheel(-1);
  EXPECT_EQ(grid_->scrollPos, 1);
  EXPECT_EQ(grid_->slider->value, 1);
  EXPECT_EQ(Drawn(), Range(1, 15));
  EXPECT_FLOAT_EQ(grid_->items[1]->Front()->y, -140.0f) << "the first shown row takes the top";

  // Item 0 still lies where item 1 is drawn now, but a row scrolled away takes no click.
  EXPECT_EQ(ClickAt(-150, -140) & kMouseReleased, kMouseReleased);
  EXPECT_EQ(grid_->clickedIndex, 1);
  EXPECT_EQ(Take(), (Log{"f1?*l1"}));
  // Item 16 was never drawn in view: it lies below the grid and is not asked.
  grid_->items[16]->Front()->y = 0;
  ClickAt(-150, 0);
  EXPECT_EQ(grid_->clickedIndex, 8) << "the item drawn at that place, not item 16";
  EXPECT_EQ(Take(), (Log{"f8?*l8"}));

  for (int i = 0; i < 10; ++i) Wheel(-1);
  EXPECT_EQ(grid_->scrollPos, 5) << "the last row reached, no further";
  EXPECT_EQ(Drawn(), Range(5, 19));
  for (int i = 0; i < 10; ++i) Wheel(1);
  EXPECT_EQ(grid_->scrollPos, 0);

  grid_->SetEnabled(0);
  Wheel(-1);
  EXPECT_EQ(grid_->scrollPos, 0) << "a disabled grid does not scroll";
  EXPECT_EQ(grid_->items[0]->state, kButtonDisabled);
  EXPECT_EQ(ClickAt(-150, -140), 0);
}

TEST_F(GridTest, SeveralColumnsScrollNoFurtherThanTheirLastRow) {
  Fill(3, 6, 20);  // 7 rows, 2 in view
  ShowReady();
  EXPECT_EQ(Drawn(), Range(0, 5));
  for (int i = 0; i < 20; ++i) Wheel(-1);
  EXPECT_EQ(grid_->scrollPos, 5);
  EXPECT_EQ(Drawn(), Range(15, 19)) << "the last two rows, the last one short";
  // Item 19, column 1 of row 6, is drawn in the second row of the view.
  ClickAt(-50, -120);
  EXPECT_EQ(grid_->clickedIndex, 19);
  EXPECT_EQ(Take(), (Log{"f19?*l19"}));
}

TEST_F(GridTest, AWheelTurnedWhileTheGridFadesInDoesNothing) {
  Fill(1, 15, 20);
  grid_->Show(1000);
  g_NowMs += 100;
  Wheel(-1);
  EXPECT_EQ(grid_->ready, 0);
  EXPECT_EQ(grid_->scrollPos, 0);
  g_NowMs += 2000;
  grid_->Update(0);
  EXPECT_EQ(grid_->ready, 1);
  Wheel(-1);
  EXPECT_EQ(grid_->scrollPos, 1);
}

TEST_F(GridTest, ShowingAgainStartsAtTheTopWhateverTheGridHeldBefore) {
  Fill(1, 15, 20);
  ShowReady();
  for (int i = 0; i < 3; ++i) Wheel(-1);
  ASSERT_EQ(grid_->scrollPos, 3);
  Fill(1, 15, 5);
  grid_->Show(0);
  grid_->Update(0);
  EXPECT_EQ(grid_->scrollPos, 0) << "the old range does not hand back its old value";
  EXPECT_EQ(Drawn(), Range(0, 4));
  EXPECT_EQ(grid_->clickedIndex, -1);
}

TEST_F(GridTest, LayoutAndACompletedHideEmptyTheGrid) {
  Fill(1, 15, 4);
  grid_->SetLayout(2, 15, 0, 0, 0, 0);
  EXPECT_TRUE(grid_->items.empty());
  EXPECT_EQ(grid_->scrollPos, 0);

  Fill(1, 15, 4);
  ShowReady();
  grid_->Hide(100);
  g_NowMs += 50;
  grid_->Update(0);
  EXPECT_EQ(grid_->items.size(), 4u) << "still fading";
  EXPECT_EQ(grid_->items[0]->Front()->motion.fadeRunning, 1) << "the items fade with it";
  g_NowMs += 100;
  EXPECT_EQ(grid_->Update(0), 0);
  EXPECT_TRUE(grid_->items.empty());
  EXPECT_EQ(grid_->exists, 0);
  EXPECT_EQ(grid_->Update(0), 0);
}

TEST_F(GridTest, PopupTextsGoToExistingItemsOnly) {
  Fill(1, 15, 2);
  grid_->SetItemPopupText(1, "help");
  grid_->SetItemPopupText(2, "none");
  grid_->SetItemPopupText(-1, "none");
  EXPECT_EQ(grid_->items[1]->popupText, "help");
  EXPECT_EQ(grid_->items[0]->popupText, "");
}

TEST_F(GridTest, ItemsWithoutAPictureHaveFiniteScales) {
  Fill(2, 15, 3);
  for (C_ButtonLayer* item : grid_->items) {
    EXPECT_TRUE(std::isfinite(item->Front()->scaleX));
    EXPECT_TRUE(std::isfinite(item->Front()->scaleY));
    EXPECT_FLOAT_EQ(item->Front()->width * item->Front()->scaleX, 100.0f);
  }
}

}  // namespace
