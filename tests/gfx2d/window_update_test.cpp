// A window's frame besides drawing: following its parent and carrying its bound children,
// the mouse (presses, releases, touch regions, click commands reaching the dispatcher),
// the wait cursor's turn, losing its text when it fades out, and the hover pop-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_map.h"
#include "gfx2d/window_layer.h"
#include "layer_fixture.h"
#include "platform/gpu/null_device.h"
#include "script/window_functions.h"
#include "window_fixture.h"
#include "support/null_device.h"

namespace {

using Log = std::vector<std::string>;

// A 40 x 20 picture with a 4 x 2 region map: region 3 on the left half, region 5 on the
// top right quarter, none bottom right. A window of that size at (0, 0) covers x -20..20
// and y -10..10; a map pixel is 10 x 10.
class WindowUpdate : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_FrameMs = 100;
    g_TotalMs = 0;
    wtest::TheScene().Reset();
    WritePicture("card.png", 40, 20, 0xFFFFFFFF);
    WritePicture("plain.png", 40, 20, 0xFFFFFFFF);
    WriteBytes("card_c.bmp", layertest::RegionBmp({{3, 3, 5, 5}, {3, 3, 0, 0}}));
    WriteText("card_c.clk",
              "*3\n"
              "!MOUSE_ENTER\n@[Enter3]\n"
              "!MOUSE_LEAVE\n@[Leave3]\n"
              "!MOUSE_CLICK\n@[Click3]\n"
              "}\n"
              "*5\n"
              "!MOUSE_ENTER\n@[Enter5]\n"
              "!MOUSE_LEAVE\n@[Leave5]\n"
              "}\n");
    // Every line that leaves a window goes through the dispatcher with a map of our own;
    // each handler logs its command name.
    for (const char* name : {"Enter3", "Leave3", "Click3", "Enter5", "Leave5", "First", "Second"})
      commands_.Register(name, [this, name](const CommandTokens&) {
        log_.push_back(name);
        return true;
      });
    wtest::TheScene().onLine = [this](const char* line) { DispatchCommandLine(line, CommandSite{}, commands_); };
    wtest::TheScene().onJump = [this](const std::string& file, const std::string& label) {
      log_.push_back("jump " + file + "?" + label);
    };
  }
  void TearDown() override {
    windows_.clear();
    LayerTest::TearDown();
  }

  // A plain window set up in the registry's order and shown at once.
  C_WindowLayer* MakeWindow(const char* picture, float x, float y, uint8_t drag = 0, float w = 40, float h = 20) {
    windows_.push_back(std::make_unique<C_WindowLayer>());
    C_WindowLayer* win = windows_.back().get();
    win->SetPicture(picture, nullptr, 0);
    win->SetWindow(kWindowPlain, w, h, x, y, drag, 0);
    win->Show(0);
    return win;
  }
  Log Take() {
    Log out;
    out.swap(log_);
    return out;
  }

  wtest::GlobalsGuard globals_;
  CommandMap commands_;
  Log log_;
  std::vector<std::unique_ptr<C_WindowLayer>> windows_;
};

void ExpectAt(C_WindowLayer* w, float x, float y, const char* what) {
  EXPECT_FLOAT_EQ(w->Front()->x, x) << what;
  EXPECT_FLOAT_EQ(w->Front()->y, y) << what;
}

TEST_F(WindowUpdate, BoundChildrenStayAtTheirOffsetsFromTheParent) {
  C_WindowLayer* parent = MakeWindow("plain.png", 100, 50, 1);
  C_WindowLayer* child = MakeWindow("plain.png", 10, -5);
  C_WindowLayer* grandchild = MakeWindow("plain.png", 0, 30);
  C_WindowLayer::BindToParent(child, parent);
  C_WindowLayer::BindToParent(grandchild, child);
  Mouse(0, 0);
  parent->Update(0);
  ExpectAt(child, 110, 45, "the child's position counts from its parent's centre");
  child->Update(0);
  ExpectAt(grandchild, 110, 75, "and so on down the tree");

  // A drag carries the children along in the same frame.
  Mouse(100, 50, kLeftDownBit);
  EXPECT_EQ(parent->HandleMouse(0), kMousePressed);
  Mouse(160, 20);
  parent->Update(0);
  ExpectAt(parent, 160, 20, "the parent follows the mouse");
  ExpectAt(child, 170, 15, "the child goes with it");
  parent->ResetDrag();

  // A bound child cannot be dragged away: it snaps back at its own update.
  child->draggable = 1;
  Mouse(170, 15, kLeftDownBit);
  child->HandleMouse(0);
  ASSERT_EQ(child->leftDragging, 1);
  Mouse(300, 300);
  child->Update(0);
  ExpectAt(child, 170, 15, "a dragged bound child");
  child->ResetDrag();

  // Bound twice, it is listed twice and put at the same place twice.
  C_WindowLayer::BindToParent(child, parent);
  EXPECT_EQ(parent->children.size(), 2u);
  parent->Front()->x = 0;
  parent->Update(0);
  ExpectAt(child, 10, 15, "bound twice");

  // Once the parent's children are cleared, the child keeps its own place.
  parent->ClearChildren();
  EXPECT_EQ(child->parent, nullptr);
  EXPECT_TRUE(parent->children.empty());
  parent->Front()->x = -200;
  parent->Update(0);
  child->Update(0);
  ExpectAt(child, 10, 15, "after ClearChildren");
}

TEST_F(WindowUpdate, BindingsNeverLeaveAListEntryBehind) {
  struct Case {
    const char* what;
    void (*act)(C_WindowLayer* child, C_WindowLayer* p1, C_WindowLayer* p2);
    C_WindowLayer* (*expectParent)(C_WindowLayer* p1, C_WindowLayer* p2);
    size_t inP1, inP2;
  };
  const Case cases[] = {
      {"bound", [](C_WindowLayer* c, C_WindowLayer* p1, C_WindowLayer*) { C_WindowLayer::BindToParent(c, p1); },
       [](C_WindowLayer* p1, C_WindowLayer*) { return p1; }, 1, 0},
      {"bound to a second parent, it leaves the first one's list",
       [](C_WindowLayer* c, C_WindowLayer* p1, C_WindowLayer* p2) {
         C_WindowLayer::BindToParent(c, p1);
         C_WindowLayer::BindToParent(c, p1);
         C_WindowLayer::BindToParent(c, p2);
       },
       [](C_WindowLayer*, C_WindowLayer* p2) { return p2; }, 0, 1},
      {"unbinding removes every entry",
       [](C_WindowLayer* c, C_WindowLayer* p1, C_WindowLayer*) {
         C_WindowLayer::BindToParent(c, p1);
         C_WindowLayer::BindToParent(c, p1);
         C_WindowLayer::UnbindFromParent(c, p1);
       },
       [](C_WindowLayer*, C_WindowLayer*) -> C_WindowLayer* { return nullptr; }, 0, 0},
      {"unbinding from another window still frees the child from its own parent",
       [](C_WindowLayer* c, C_WindowLayer* p1, C_WindowLayer* p2) {
         C_WindowLayer::BindToParent(c, p1);
         C_WindowLayer::UnbindFromParent(c, p2);
       },
       [](C_WindowLayer*, C_WindowLayer*) -> C_WindowLayer* { return nullptr; }, 0, 0},
      {"a child set up again leaves its parent's list",
       [](C_WindowLayer* c, C_WindowLayer* p1, C_WindowLayer*) {
         C_WindowLayer::BindToParent(c, p1);
         c->SetWindow(kWindowPlain, 40, 20, 0, 0, 0, 0);
       },
       [](C_WindowLayer*, C_WindowLayer*) -> C_WindowLayer* { return nullptr; }, 0, 0},
      {"a window cannot follow itself",
       [](C_WindowLayer* c, C_WindowLayer*, C_WindowLayer*) { C_WindowLayer::BindToParent(c, c); },
       [](C_WindowLayer*, C_WindowLayer*) -> C_WindowLayer* { return nullptr; }, 0, 0},
      {"nor a window that follows it",
       [](C_WindowLayer* c, C_WindowLayer* p1, C_WindowLayer* p2) {
         C_WindowLayer::BindToParent(p1, c);
         C_WindowLayer::BindToParent(p2, p1);
         C_WindowLayer::BindToParent(c, p2);
       },
       [](C_WindowLayer*, C_WindowLayer*) -> C_WindowLayer* { return nullptr; }, 0, 0},
      {"null windows", [](C_WindowLayer* c, C_WindowLayer*, C_WindowLayer*) {
         C_WindowLayer::BindToParent(c, nullptr);
         C_WindowLayer::BindToParent(nullptr, c);
         C_WindowLayer::UnbindFromParent(nullptr, c);
       },
       [](C_WindowLayer*, C_WindowLayer*) -> C_WindowLayer* { return nullptr; }, 0, 0},
  };
  for (const Case& c : cases) {
    windows_.clear();
    C_WindowLayer* p1 = MakeWindow("plain.png", -100, 0);
    C_WindowLayer* p2 = MakeWindow("plain.png", 100, 0);
    C_WindowLayer* child = MakeWindow("plain.png", 5, 5);
    c.act(child, p1, p2);
    EXPECT_EQ(child->parent, c.expectParent(p1, p2)) << c.what;
    EXPECT_EQ(size_t(std::count(p1->children.begin(), p1->children.end(), child)), c.inP1) << c.what;
    EXPECT_EQ(size_t(std::count(p2->children.begin(), p2->children.end(), child)), c.inP2) << c.what;
    // Ticking the windows stays finite, and the child may go first: under the address
    // sanitizer a list entry left behind would be read after it is freed.
    for (int i = 0; i < 3; ++i)
      for (auto& w : windows_) w->Update(0);
    for (auto& w : windows_) EXPECT_TRUE(std::isfinite(w->Front()->x)) << c.what;
    windows_.erase(windows_.begin() + 2);
    p1->Update(0);
    p2->Update(0);
  }
}

TEST_F(WindowUpdate, OpeningClosingAndShowingReachTheBoundChildren) {
  C_WindowLayer* parent = MakeWindow("plain.png", 0, 0);
  C_WindowLayer* a = MakeWindow("plain.png", 0, 0);
  C_WindowLayer* b = MakeWindow("plain.png", 0, 0);
  C_WindowLayer* loose = MakeWindow("plain.png", 0, 0);
  C_WindowLayer::BindToParent(a, parent);
  C_WindowLayer::BindToParent(b, parent);
  CloseWindowAndChildren(parent, 0);
  for (auto& w : windows_) w->Update(0);
  for (C_WindowLayer* w : {parent, a, b}) EXPECT_EQ(w->Front()->Alpha(), 0u);
  EXPECT_EQ(loose->Front()->Alpha(), 255u);
  OpenWindowAndChildren(parent, 200);
  for (C_WindowLayer* w : {parent, a, b}) EXPECT_TRUE(w->Front()->motion.fadeRunning);
  for (auto& w : windows_) w->Update(0);  // the fades take their start time
  g_NowMs += 200;
  for (auto& w : windows_) w->Update(0);
  for (C_WindowLayer* w : {parent, a, b}) EXPECT_EQ(w->Front()->Alpha(), 255u);
  SetWindowVisible(parent, 0);
  for (C_WindowLayer* w : {parent, a, b}) EXPECT_EQ(w->shown, 0);
  EXPECT_EQ(loose->shown, 1);
  SetWindowVisible(parent, 1);
  for (C_WindowLayer* w : {parent, a, b}) EXPECT_EQ(w->shown, 1);
  // No window, nothing done.
  OpenWindowAndChildren(nullptr, 0);
  CloseWindowAndChildren(nullptr, 0);
  SetWindowVisible(nullptr, 0);
}

// The window 40 x 20 at (100, 50): x 80..120, y 40..60, edges included.
TEST_F(WindowUpdate, PressesAndReleasesOverTheWindow) {
  struct Case {
    int x, y;
    uint8_t draggable, reportsHits;
    uint32_t events;
    int result;
    uint8_t dragging;
  };
  const Case cases[] = {
      {100, 50, 1, 1, kLeftDownBit, kMousePressed, 1},
      {100, 50, 0, 1, kLeftDownBit, kMousePressed, 0},  // a window reports without a drag
      {80, 40, 0, 1, kLeftDownBit, kMousePressed, 0},   // corner
      {121, 50, 1, 1, kLeftDownBit, 0, 0},
      {100, 50, 1, 0, kLeftDownBit, 0, 1},  // not reporting: drags but lets the press go on
      {100, 50, 0, 1, kLeftUpBit, kMouseReleased, 0},
      {120, 60, 0, 1, kLeftUpBit, kMouseReleased, 0},
      {100, 61, 0, 1, kLeftUpBit, 0, 0},
      {100, 50, 0, 0, kLeftUpBit, 0, 0},
      {100, 50, 1, 1, kRightDownBit, kMousePressed, 0},
      {100, 50, 0, 1, kRightDownBit, 0, 0},
      {100, 50, 1, 1, 0, 0, 0},  // a move over a window without regions takes nothing
  };
  for (const Case& c : cases) {
    windows_.clear();
    C_WindowLayer* w = MakeWindow("plain.png", 100, 50, c.draggable);
    w->reportsHits = c.reportsHits;
    Mouse(c.x, c.y, c.events);
    EXPECT_EQ(w->HandleMouse(0), c.result) << c.x << "," << c.y << " events " << c.events;
    EXPECT_EQ(w->leftDragging, c.dragging) << c.x << "," << c.y << " events " << c.events;
  }
  // A press another layer took is not the window's.
  windows_.clear();
  C_WindowLayer* w = MakeWindow("plain.png", 100, 50, 1);
  Mouse(100, 50, kLeftDownBit);
  EXPECT_EQ(w->HandleMouse(1), 0);
  EXPECT_EQ(w->leftDragging, 0);
}

TEST_F(WindowUpdate, DisabledOrInvisibleWindowsTakeNoInput) {
  struct Case {
    const char* what;
    void (*change)(C_WindowLayer* w);
  };
  const Case cases[] = {
      {"not enabled", [](C_WindowLayer* w) { w->SetEnabled(0); }},
      {"hidden", [](C_WindowLayer* w) { w->shown = 0; }},
      {"page disabled", [](C_WindowLayer* w) { w->Front()->enabled = 0; }},
      {"transparent", [](C_WindowLayer* w) { w->SetAlpha(0, 0); }},
      {"mouse off", [](C_WindowLayer* w) { w->mouseEnabled = 0; }},
  };
  for (const Case& c : cases) {
    windows_.clear();
    C_WindowLayer* w = MakeWindow("card.png", 0, 0, 1);
    w->popupText = "tip";
    w->AddClickCommand("@[First]");
    c.change(w);
    for (uint32_t events : {0u, kLeftDownBit, kLeftUpBit, kRightDownBit}) {
      Mouse(-15, -5, events);
      EXPECT_EQ(w->HandleMouse(0), 0) << c.what;
    }
    EXPECT_EQ(w->leftDragging, 0) << c.what;
    EXPECT_EQ(w->hoverMs, 0) << c.what;
    EXPECT_EQ(w->touchRegion, -1) << c.what;
    EXPECT_EQ(Take(), Log{}) << c.what;
  }
  // Enabled again, a window answers.
  windows_.clear();
  C_WindowLayer* w = MakeWindow("card.png", 0, 0, 1);
  w->AddClickCommand("@[First]");
  w->SetEnabled(0);
  w->SetEnabled(1);
  Mouse(-15, -5, kLeftDownBit);
  EXPECT_EQ(w->HandleMouse(0), kMousePressed);
  EXPECT_EQ(Take(), (Log{"Enter3", "Click3", "First"}));
}

TEST_F(WindowUpdate, RegionsAndClickCommandsOnlyWhileNoEventRuns) {
  C_WindowLayer* w = MakeWindow("card.png", 0, 0);
  ASSERT_TRUE(w->Front()->touchMap.HasBits());
  w->SetClickCallback(&wtest::TheScene(), SceneJumpEvent);
  w->AddEventString("ev.evt?*go");
  w->AddClickCommand("@[First]");
  w->AddClickCommand("@[Second a=1]");
  w->AddClickCommand("@[NoSuchCommand]");  // the dispatcher ignores it
  struct Frame {
    int32_t eventState;
    int x, y;
    uint32_t events;
    int result;
    Log log;
  };
  const Frame frames[] = {
      {0, -15, -5, 0, kMousePressed, {"Enter3"}},  // a region takes the mouse
      // Straight from one region into another: both sides are heard.
      {0, 5, -5, 0, kMousePressed, {"Leave3", "Enter5"}},
      {0, 15, 5, 0, 0, {"Leave5"}},
      {0, 15, 5, kLeftDownBit, kMousePressed, {}},  // a press outside the regions runs nothing
      {0, -15, 5, kLeftDownBit, kMousePressed, {"Enter3", "jump ev.evt?*go", "Click3", "First", "Second"}},
      {0, -15, 5, kRightUpBit, 0, {}},  // a right release frame does not claim the region
      // While an event runs the region stays as it was and clicks do nothing.
      {2, 15, 5, kLeftDownBit, kMousePressed, {}},
      {2, 15, 5, 0, kMousePressed, {}},  // still in region 3 as far as the window knows
      // Waiting for a click counts as no event.
      {3, 15, 5, 0, 0, {"Leave3"}},
      {3, -15, -5, kLeftDownBit, kMousePressed, {"Enter3", "jump ev.evt?*go", "Click3", "First", "Second"}},
  };
  int n = 0;
  for (const Frame& f : frames) {
    wtest::TheScene().eventState = f.eventState;
    Mouse(f.x, f.y, f.events);
    EXPECT_EQ(w->HandleMouse(0), f.result) << "frame " << n;
    EXPECT_EQ(Take(), f.log) << "frame " << n;
    ++n;
  }
  // A suppressed callback is skipped; the region's lines and the commands still run.
  w->callbackSuppressed = 1;
  wtest::TheScene().eventState = 0;
  Mouse(-15, -5, kLeftDownBit);
  w->HandleMouse(0);
  EXPECT_EQ(Take(), (Log{"Click3", "First", "Second"}));
}

TEST_F(WindowUpdate, ClickCommandsThatChangeTheirWindowStillRunAsClicked) {
  C_WindowLayer* w = MakeWindow("card.png", 0, 0);
  commands_.Register("SetUp", [this, w](const CommandTokens&) {
    log_.push_back("SetUp");
    w->SetWindow(kWindowPlain, 40, 20, 0, 0, 0, 0);  // empties the click commands
    w->Show(0);
    return true;
  });
  commands_.Register("More", [this, w](const CommandTokens&) {
    log_.push_back("More");
    for (int i = 0; i < 64; ++i) w->AddClickCommand("@[Second]");  // grows the list
    return true;
  });
  w->AddClickCommand("@[More]");
  w->AddClickCommand("@[SetUp]");
  w->AddClickCommand("@[First]");
  w->RunClickCommands();
  EXPECT_EQ(Take(), (Log{"More", "SetUp", "First"}));
  EXPECT_TRUE(w->clickCommands.empty());
  w->ClearClickCommands();
  w->AddClickCommand(nullptr);
  EXPECT_TRUE(w->clickCommands.empty());
}

TEST_F(WindowUpdate, TheWaitCursorTurnsAndFollowsTheWindow) {
  struct Case {
    float scale;
    int totalMs;
    float cos0, sin1;
  };
  const double quarter = std::acos(-1.0) / 2 / 0.005;  // ms for a quarter turn
  const Case cases[] = {
      {1.0f, 0, 1.0f, 0.0f},
      {1.0f, int(std::lround(quarter)), 0.0f, 1.0f},
      {1.5f, int(std::lround(2 * quarter)), -1.5f, 0.0f},
      {1.5f, int(std::lround(3 * quarter)), 0.0f, -1.5f},
  };
  windows_.push_back(std::make_unique<C_WindowLayer>());
  C_WindowLayer* w = windows_.back().get();
  for (const Case& c : cases) {
    g_LayoutScale = c.scale;
    w->SetWindow(kWindowMessage, 800, 200, 20, -10, 0, 0);
    w->Show(0);
    ASSERT_NE(w->waitCursors, nullptr);
    w->waitCursorOffsetX = 300;
    w->waitCursorOffsetY = 70;
    g_TotalMs = c.totalMs;
    w->Update(0);
    EXPECT_NEAR(w->waitCursors[0].scaleX, c.cos0, 0.01) << c.totalMs;
    EXPECT_NEAR(w->waitCursors[1].scaleX, c.sin1, 0.01) << c.totalMs;
    for (int i = 0; i < kWaitCursorCount; ++i) {
      EXPECT_FLOAT_EQ(w->waitCursors[i].scaleY, c.scale) << i;
      EXPECT_FLOAT_EQ(w->waitCursors[i].offsetX, 20 * c.scale + 300) << i;
      EXPECT_FLOAT_EQ(w->waitCursors[i].offsetY, 70 - 10 * c.scale) << i;
    }
    EXPECT_FLOAT_EQ(w->waitCursors[2].scaleX, c.scale);
  }
}

TEST_F(WindowUpdate, HoverShowsThePopupAfterHalfASecondAndAnyClickTakesItDown) {
  C_WindowLayer* w = MakeWindow("plain.png", 0, 0);
  w->SetPopupText("a tip");
  g_FrameMs = 100;
  struct Frame {
    int x, y;
    uint32_t events;
    bool target;
    int hoverMs;
  };
  const Frame frames[] = {
      {0, 0, 0, false, 100},       {5, 0, 0, false, 200},  {5, 5, 0, false, 300},
      {30, 0, 0, false, 0},        // left the window: the count starts again
      {0, 0, 0, false, 100},       {0, 0, 0, false, 200},  {0, 0, 0, false, 300},
      {0, 0, 0, false, 400},       {0, 0, 0, true, 0},     // 500 ms: shown
      {10, 5, 0, true, 0},         // moving within keeps it
      {0, 0, kRightUpBit, false, 0},  // any button takes it down
      {0, 0, 0, false, 100},       {0, 0, 0, false, 200},  {0, 0, 0, false, 300},
      {0, 0, 0, false, 400},       {0, 0, 0, true, 0},
      {40, 40, 0, false, 0},       // leaving takes it down
  };
  int n = 0;
  for (const Frame& f : frames) {
    Mouse(f.x, f.y, f.events);
    w->HandleMouse(0);
    EXPECT_EQ(wtest::TheScene().popupTarget == w, f.target) << "frame " << n;
    EXPECT_EQ(w->hoverMs, f.hoverMs) << "frame " << n;
    ++n;
  }
  EXPECT_EQ(wtest::TheScene().popupText, "a tip");
  // Dragging the window counts as leaving it.
  w->leftDragging = 1;
  Mouse(0, 0);
  for (int i = 0; i < 6; ++i) w->HoverPopup();
  EXPECT_EQ(wtest::TheScene().popupTarget, nullptr);
  EXPECT_EQ(w->hoverMs, 0);
}

TEST_F(WindowUpdate, PicturePopupShowsTheFirstPickupEntry) {
  C_WindowLayer* w = MakeWindow("plain.png", 0, 0);
  w->AddPickupData(nullptr, "ignored", "ignored");
  w->AddPickupData("", "ignored", "ignored");
  EXPECT_TRUE(w->pickupPictures.empty());
  w->HoverPopup();
  EXPECT_EQ(w->hoverMs, 0);  // no pop-up data, no count
  w->AddPickupData("frame.png", nullptr, "pickChara_3.png");
  w->AddPickupData("second.png", "not shown", nullptr);
  EXPECT_EQ(w->pickupTexts, (std::vector<std::string>{"", "not shown"}));
  EXPECT_EQ(w->pickupExtras, (std::vector<std::string>{"pickChara_3.png", ""}));
  g_FrameMs = 250;
  Mouse(0, 0);
  w->HoverPopup();
  w->HoverPopup();
  ASSERT_EQ(wtest::TheScene().popupTarget, w);
  EXPECT_EQ(wtest::TheScene().popupFrame, "frame.png");
  EXPECT_EQ(wtest::TheScene().popupPictureText, "");
  EXPECT_EQ(wtest::TheScene().popupPicture, "pickChara_3.png");
  w->ClearPickupData();
  EXPECT_TRUE(w->pickupPictures.empty() && w->pickupTexts.empty() && w->pickupExtras.empty());
}

TEST_F(WindowUpdate, APopupTargetIsClearedWithItsWindow) {
  C_WindowLayer* other = MakeWindow("plain.png", 200, 0);
  C_WindowLayer* w = MakeWindow("plain.png", 0, 0);
  w->SetPopupText("tip");
  g_FrameMs = 600;
  Mouse(0, 0);
  w->HandleMouse(0);
  ASSERT_EQ(wtest::TheScene().popupTarget, w);
  windows_.pop_back();  // the window goes while its pop-up shows
  EXPECT_EQ(wtest::TheScene().popupTarget, nullptr);
  // Another window's pop-up stays when an unrelated window goes.
  wtest::TheScene().ShowTextPopup("x", other);
  MakeWindow("plain.png", 0, 0);
  windows_.pop_back();
  EXPECT_EQ(wtest::TheScene().popupTarget, other);
}

// The fade-out rule needs a text area, so these windows type with a real font.
class WindowFade : public ::testing::Test {
 protected:
  void SetUp() override { device_ = std::make_unique<testsupport::NullDeviceScope>(); }
  void TearDown() override {
    guard_.reset();
    device_.reset();
  }
  std::unique_ptr<wtest::GlobalsGuard> guard_ = std::make_unique<wtest::GlobalsGuard>();
  std::unique_ptr<testsupport::NullDeviceScope> device_;
};

TEST_F(WindowFade, AWindowThatFadesOutLosesItsText) {
  struct Case {
    const char* what;
    void (*act)(C_WindowLayer& w);
    uint32_t fadeMs;
    bool keepsText;
  };
  const Case cases[] = {
      {"hidden at once", [](C_WindowLayer& w) { w.Hide(0); }, 0, false},
      {"faded out", [](C_WindowLayer& w) { w.Hide(300); }, 300, false},
      {"faded to half", [](C_WindowLayer& w) { w.FadeAlpha(128, 300, 0); }, 300, true},
      {"no fade", [](C_WindowLayer&) {}, 0, true},
      {"made transparent without a fade", [](C_WindowLayer& w) { w.SetAlpha(0, 0); }, 0, true},
  };
  for (const Case& c : cases) {
    auto w = wtest::MakeMessageWindow(300);
    ASSERT_NE(w->textTarget, nullptr);
    w->SetText("abc", 0);
    g_NowMs = 1000;
    c.act(*w);
    if (c.fadeMs > 0) {
      w->Update(0);
      EXPECT_EQ(w->text, "abc") << c.what << ": still fading";
      g_NowMs += c.fadeMs;
    }
    w->Update(0);
    EXPECT_EQ(w->text.empty(), !c.keepsText) << c.what;
    EXPECT_EQ(w->IsTyping(), c.keepsText) << c.what;
  }
}

}  // namespace
