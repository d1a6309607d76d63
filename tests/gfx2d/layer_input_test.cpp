// The mouse on picture layers: which layer of a stack takes a press, releases, drags,
// touch-map regions with their scripts reaching the command dispatcher, and click
// callbacks reaching the scene's event jump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "gfx2d/base_chara_layer.h"
#include "layer_fixture.h"
#include "window_fixture.h"
#include "script/event_main.h"

namespace {

using layertest::LayerTest;

class LayerMouse : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    WritePicture("card.png", 40, 20, 0xFFFFFFFF);
  }
};

// Three cards on top of each other at the centre, the first in the list offered first.
TEST_F(LayerMouse, FirstLayerThatTakesThePressWins) {
  struct Case {
    const char* what;
    void (*change)(C_BaseCharaLayer* top);
    int result;
    uint8_t dragging[3];
  };
  const Case cases[] = {
      {"top takes it", [](C_BaseCharaLayer*) {}, 1, {1, 0, 0}},
      {"top moved away", [](C_BaseCharaLayer* t) { t->Front()->x = 300; }, 1, {0, 1, 0}},
      {"top hidden", [](C_BaseCharaLayer* t) { t->shown = 0; }, 1, {0, 1, 0}},
      {"top faded out", [](C_BaseCharaLayer* t) { t->Front()->colour = 0x00FFFFFF; }, 1, {0, 1, 0}},
      {"top page disabled", [](C_BaseCharaLayer* t) { t->Front()->enabled = 0; }, 1, {0, 1, 0}},
      {"top ignores the mouse", [](C_BaseCharaLayer* t) { t->mouseEnabled = 0; }, 1, {0, 1, 0}},
      {"top not draggable", [](C_BaseCharaLayer* t) { t->draggable = 0; }, 1, {0, 1, 0}},
      // Not reporting: it drags but does not end the offer, so the next one takes it too.
      {"top does not report", [](C_BaseCharaLayer* t) { t->reportsHits = 0; }, 1, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    layers_.clear();
    LayerGroup group;
    for (int i = 0; i < 3; ++i) {
      C_BaseCharaLayer* l = MakeLayer("card.png", 0, 0);
      l->draggable = 1;
      group.push_back({l, 1});
    }
    c.change(group[0].layer);
    Mouse(5, 5, kLeftDownBit);
    EXPECT_EQ(UpdateLayerGroupInput(group), c.result) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(group[i].layer->leftDragging, c.dragging[i]) << c.what << " layer " << i;
  }
}

// The other layers of the group hear that the mouse was taken: counted on a layer that
// records its calls.
TEST_F(LayerMouse, EveryOtherLayerIsToldTheMouseWasTaken) {
  struct Recorder : C_BaseCharaLayer {
    std::vector<int> passes;
    int HandleMouse(int pass) override {
      passes.push_back(pass);
      return C_BaseCharaLayer::HandleMouse(pass);
    }
  };
  LayerGroup group;
  std::vector<std::unique_ptr<Recorder>> owned;
  for (int i = 0; i < 4; ++i) {
    owned.push_back(std::make_unique<Recorder>());
    Recorder* r = owned.back().get();
    r->SetPicture("card.png", nullptr, 0);
    r->Front()->enabled = 1;
    r->mouseEnabled = 1;
    r->draggable = i == 1;  // the second layer takes the press
    group.push_back({r, 0});
  }
  Mouse(0, 0, kLeftDownBit);
  EXPECT_EQ(UpdateLayerGroupInput(group), 1);
  EXPECT_EQ(owned[0]->passes, (std::vector<int>{0, 1}));
  EXPECT_EQ(owned[1]->passes, (std::vector<int>{0}));
  EXPECT_EQ(owned[2]->passes, (std::vector<int>{1}));
  EXPECT_EQ(owned[3]->passes, (std::vector<int>{1}));
  // Nobody takes a plain move: each is offered the mouse once, the last result stands.
  for (auto& r : owned) r->passes.clear();
  Mouse(0, 0, 0);
  EXPECT_EQ(UpdateLayerGroupInput(group), 0);
  for (auto& r : owned) EXPECT_EQ(r->passes, (std::vector<int>{0}));
  LayerGroup empty;
  EXPECT_EQ(UpdateLayerGroupInput(empty), 0);
}

// A card 40 x 20 centred at (100, 50): x 80..120, y 40..60, edges included.
TEST_F(LayerMouse, PressAndReleaseResults) {
  C_BaseCharaLayer* l = MakeLayer("card.png", 100, 50);
  struct Case {
    int x, y;
    uint8_t draggable, reportsHits;
    uint32_t events;
    int result;
  };
  const Case cases[] = {
      {100, 50, 1, 1, kLeftDownBit, 1},
      {80, 40, 1, 1, kLeftDownBit, 1},   // top-left corner
      {120, 60, 1, 1, kLeftDownBit, 1},  // bottom-right corner
      {121, 50, 1, 1, kLeftDownBit, 0},
      {100, 39, 1, 1, kLeftDownBit, 0},
      {100, 50, 0, 1, kLeftDownBit, 0},  // a press is reported only where a drag can start
      {100, 50, 1, 0, kLeftDownBit, 0},
      {100, 50, 0, 1, kLeftUpBit, 2},
      {120, 60, 1, 1, kLeftUpBit, 2},
      {121, 60, 1, 1, kLeftUpBit, 0},
      {100, 50, 1, 0, kLeftUpBit, 0},
      {100, 50, 1, 1, kRightDownBit, 1},
      {100, 50, 0, 1, kRightDownBit, 0},
      {100, 50, 1, 1, kRightUpBit, 0},
      {100, 50, 1, 1, kLeftDownBit | kRightDownBit, 1},
      {100, 50, 1, 1, kLeftUpBit | kRightDownBit, 3},
      {100, 50, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    l->draggable = c.draggable;
    l->reportsHits = c.reportsHits;
    Mouse(c.x, c.y, c.events);
    EXPECT_EQ(l->HandleMouse(0), c.result) << c.x << "," << c.y << " events " << c.events << " draggable "
                                           << int(c.draggable) << " reports " << int(c.reportsHits);
    l->ResetDrag();
  }
  // A scaled page hits over its scaled rectangle.
  l->Front()->scaleX = 2;
  l->draggable = 1;
  Mouse(140, 50, kLeftDownBit);
  EXPECT_EQ(l->HandleMouse(0), 1);
}

TEST_F(LayerMouse, DragFollowsTheMouseUntilTheRelease) {
  C_BaseCharaLayer* l = MakeLayer("card.png", 10.75f, -20.25f);
  l->draggable = 1;
  Mouse(15, -15, kLeftDownBit);
  ASSERT_EQ(l->HandleMouse(0), 1);
  EXPECT_EQ(l->leftGrabX, 5);  // 15 - trunc(10.75)
  EXPECT_EQ(l->leftGrabY, 5);  // -15 - trunc(-20.25)
  l->Tick();
  EXPECT_FLOAT_EQ(l->Front()->x, 10);
  // Held: the page follows, also off the picture and off the screen.
  for (const auto& to : {std::pair{200, 100}, std::pair{-700, 400}}) {
    Mouse(to.first, to.second);
    l->HandleMouse(0);
    l->Tick();
    EXPECT_FLOAT_EQ(l->Front()->x, to.first - 5);
    EXPECT_FLOAT_EQ(l->Front()->y, to.second - 5);
  }
  // The release ends it (in the update as well as in the mouse handling).
  Mouse(30, 30, kLeftUpBit);
  l->Tick();
  EXPECT_EQ(l->leftDragging, 0);
  EXPECT_FLOAT_EQ(l->Front()->x, 25);
  Mouse(300, 300);
  l->Tick();
  EXPECT_FLOAT_EQ(l->Front()->x, 25);

  // Reset of a group ends the drags of flagged layers only.
  C_BaseCharaLayer* other = MakeLayer("card.png", 0, 0);
  l->leftDragging = other->leftDragging = 1;
  LayerGroup group{{l, 1}, {other, 0}};
  ResetLayerGroupDrag(group);
  EXPECT_EQ(l->leftDragging, 0);
  EXPECT_EQ(other->leftDragging, 1);
}

TEST_F(LayerMouse, EventStringsSplitAtTheFirstQuestionMark) {
  C_BaseCharaLayer* l = MakeLayer(nullptr, 0, 0);
  l->SetEventStrings({"a.evt?start", "plain", "x?y?z", "", "?only"});
  struct Case {
    size_t n;
    const char *file, *label;
  };
  const Case cases[] = {{0, "a.evt", "start"}, {1, "plain", "plain"}, {2, "x", "y?z"}, {3, "", ""}, {4, "", "only"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(l->GetEventFile(c.n), c.file) << c.n;
    EXPECT_STREQ(l->GetEventLabel(c.n), c.label) << c.n;
  }
  EXPECT_EQ(l->GetEventFile(5), nullptr);
  EXPECT_EQ(l->GetEventLabel(5), nullptr);
  EXPECT_EQ(l->GetOwnEventFile(), nullptr);
  l->SetOwnEvent("b.evt?go");
  EXPECT_STREQ(l->GetOwnEventFile(), "b.evt");
  EXPECT_STREQ(l->GetOwnEventLabel(), "go");
  l->AddEventString("c.evt?more");
  EXPECT_STREQ(l->GetEventLabel(5), "more");
  l->AttachScene(nullptr);
  EXPECT_TRUE(l->eventStrings.empty());
  EXPECT_EQ(l->GetOwnEventLabel(), nullptr);
}

// ---- touch regions ----

// A 40 x 20 picture with a 4 x 2 region map: region 3 on the left half, region 5 on the
// top right quarter, no region bottom right. On screen (centred at 0, 0), x runs -20..20
// and y -10..10; a map pixel is 10 x 10.
class LayerRegions : public LayerMouse {
 protected:
  void SetUp() override {
    LayerMouse::SetUp();
    WriteBytes("card_c.bmp", layertest::RegionBmp({{3, 3, 5, 5}, {3, 3, 0, 0}}));
    WriteText("card_c.clk",
              "; region scripts of the card\n"
              "*3 the left half\n"
              "{\n"
              "!MOUSE_ENTER\n"
              "\t @[Enter3 a=1]\n"
              "@[Enter3b]\n"
              "!MOUSE_LEAVE\n"
              "@[Leave3]\n"
              "!MOUSE_CLICK\n"
              "@[Click3]\n"
              "}\n"
              "*5\n"
              "!MOUSE_ENTER\n"
              "@[Enter5]\n"
              "!MOUSE_LEAVE\n"
              "@[Leave5]\n"
              "}\n");
    card_ = MakeLayer("card.png", 0, 0);
    ASSERT_TRUE(card_->Front()->touchMap.HasBits());
    // One log of everything that leaves the layer, in order.
    // The scene the layers report to is the test's own.
    wtest::TestScene& scene = wtest::TheScene();
    scene.Reset();
    SetLayerScene(&scene);
    scene.onLine = [this](const char* line) { log_.push_back(std::string("line ") + line); };
    scene.onFlag = [this](const char* name, double v) {
      log_.push_back(std::string("flag ") + name + "=" + std::to_string(int(v)));
    };
    scene.onJump = [this](const std::string& file, const std::string& label) {
      log_.push_back("jump scene " + (file.empty() ? std::string("(null)") : file) + " " +
                     (label.empty() ? std::string("(null)") : label));
    };
  }
  void TearDown() override {
    SetLayerScene(nullptr);
    wtest::TheScene().Reset();
    LayerMouse::TearDown();
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log_);
    return out;
  }

  LayerSceneHooks* const kScene = &wtest::TheScene();
  C_BaseCharaLayer* card_ = nullptr;
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(LayerRegions, HoverRunsEnterAndLeaveLines) {
  struct Step {
    int x, y;
    int32_t region;
    Log lines;
  };
  const Step steps[] = {
      {-100, 0, 0, {}},                                              // off the picture
      {-15, 5, 3, {"line @[Enter3 a=1]", "line @[Enter3b]"}},       // into 3
      {-5, -5, 3, {}},                                               // still 3
      {15, -5, 5, {"line @[Enter5]"}},                               // 3 -> 5: only 5's enter
      {15, 5, 0, {"line @[Leave5]"}},                                // 5 -> no region
      {-15, -5, 3, {"line @[Enter3 a=1]", "line @[Enter3b]"}},
      {-25, 0, 0, {"line @[Leave3]"}},                               // straight off the picture
      {100, 100, 0, {}},
  };
  EXPECT_EQ(card_->touchRegion, -1);
  for (const Step& s : steps) {
    Mouse(s.x, s.y);
    EXPECT_EQ(card_->HandleMouse(0), 0);
    EXPECT_EQ(card_->touchRegion, s.region) << s.x << "," << s.y;
    EXPECT_EQ(Take(), s.lines) << s.x << "," << s.y;
  }
  // A layer that does not take the mouse keeps its region and runs nothing.
  card_->mouseEnabled = 0;
  Mouse(-15, 5);
  card_->HandleMouse(0);
  EXPECT_EQ(card_->touchRegion, 0);
  EXPECT_TRUE(Take().empty());
}

TEST_F(LayerRegions, ClickInARegionReachesTheCallbackThenItsLines) {
  card_->SetClickCallback(kScene, SceneJumpEvent);
  card_->SetEventStrings({"room.evt?door", "other.evt?x"});
  card_->regionVariable = "T_Region";
  struct Case {
    const char* what;
    int x, y;
    uint8_t suppressed;
    bool callback;
    Log log;
  };
  const Case cases[] = {
      {"region 3", -15, 5, 0, true,
       {"line @[Enter3 a=1]", "line @[Enter3b]", "flag T_Region=3", "jump scene room.evt door", "line @[Click3]"}},
      {"region 5 has no click lines", 15, -5, 0, true,
       {"line @[Enter5]", "flag T_Region=5", "jump scene room.evt door"}},
      {"region 0", 15, 5, 0, true, {}},
      {"suppressed", -15, 5, 1, true, {"line @[Enter3 a=1]", "line @[Enter3b]", "line @[Click3]"}},
      {"no callback", -15, 5, 0, false, {"line @[Enter3 a=1]", "line @[Enter3b]", "line @[Click3]"}},
      {"off the picture", 60, 0, 0, true, {}},
  };
  for (const Case& c : cases) {
    card_->touchRegion = 0;  // each press comes from outside every region
    card_->callbackSuppressed = c.suppressed;
    card_->clickCallback.operation = c.callback ? SceneJumpEvent : nullptr;
    Mouse(c.x, c.y, kLeftDownBit);
    EXPECT_EQ(card_->HandleMouse(0), 0) << c.what;  // not draggable: nothing reported
    EXPECT_EQ(Take(), c.log) << c.what;
  }
}

// Without a region variable no variable is set; the callback still gets event string 0,
// and a layer without event strings passes no texts.
TEST_F(LayerRegions, CallbackArguments) {
  card_->SetClickCallback(kScene, SceneJumpEvent, 7);
  EXPECT_EQ(card_->clickCallback.id, 7);
  Mouse(-15, 5, kLeftDownBit);
  card_->HandleMouse(0);
  EXPECT_EQ(Take(), (Log{"line @[Enter3 a=1]", "line @[Enter3b]", "jump scene (null) (null)", "line @[Click3]"}));
}

// Through a real scene the region lines go to the event engine's command dispatcher and the region
// number into its temporary variables; the scene's event jump is a stand-in that keeps
// what reached it.
// A scene that only records the jumps its layers ask for.
struct JumpRecordingScene : C_BaseScene {
  JumpRecordingScene() : C_BaseScene(kSceneTitle) {}
  void JumpEvent(const std::string& file, const std::string& label) override { jumps.push_back(file + "?" + label); }
  std::vector<std::string> jumps;
};

TEST_F(LayerRegions, ARealSceneSendsThemToTheEventEngineAndTheOwnerScene) {
  // A scene made for the run becomes the scene the layers report to.
  JumpRecordingScene scene;
  card_->SetClickCallback(&scene, SceneJumpEvent);
  card_->AddEventString("map.evt?gate");
  card_->regionVariable = "T_Hit";
  // Without a running engine the lines have nowhere to go: nothing breaks.
  Mouse(-15, 5, kLeftDownBit);
  card_->HandleMouse(0);
  ASSERT_EQ(scene.jumps.size(), 1u);

  C_EventMain engine;
  std::vector<std::string> dispatched;
  engine.SetCommandHandler([&](const std::string& line) {
    dispatched.push_back(line);
    return true;
  });
  C_EventMain* const saved = g_EventMain;
  g_EventMain = &engine;
  Mouse(60, 0);
  card_->HandleMouse(0);  // off the picture: region 3's leave line
  Mouse(-15, 5, kLeftDownBit);
  card_->HandleMouse(0);
  g_EventMain = saved;
  EXPECT_EQ(dispatched, (std::vector<std::string>{"@[Leave3]", "@[Enter3 a=1]", "@[Enter3b]", "@[Click3]"}));
  EXPECT_EQ(engine.flags.GetTempFlagNum("T_Hit"), 3.0);
  EXPECT_EQ(scene.jumps, (std::vector<std::string>{"map.evt?gate", "map.evt?gate"}));
}

// A press in no region may still start a drag; the layer below, told the mouse was
// taken, neither clicks nor drags.
TEST_F(LayerRegions, PressTakenAboveDoesNotClickBelow) {
  WritePicture("plain_top.png", 40, 20, 0xFFFFFFFF);
  C_BaseCharaLayer* top = MakeLayer("plain_top.png", 0, 0);  // no map
  top->draggable = 1;
  card_->draggable = 1;
  card_->SetClickCallback(kScene, SceneJumpEvent);
  LayerGroup group{{top, 0}, {card_, 0}};
  Mouse(-15, 5, kLeftDownBit);
  EXPECT_EQ(UpdateLayerGroupInput(group), 1);
  EXPECT_EQ(top->leftDragging, 1);
  EXPECT_EQ(card_->leftDragging, 0);
  // Hover still follows the mouse below; no click, no callback.
  EXPECT_EQ(Take(), (Log{"line @[Enter3 a=1]", "line @[Enter3b]"}));

  // Region 0 on the card itself: the drag starts, nothing is clicked.
  group = {{card_, 0}};
  Mouse(15, 5, kLeftDownBit);
  EXPECT_EQ(UpdateLayerGroupInput(group), 1);
  EXPECT_EQ(card_->leftDragging, 1);
  EXPECT_EQ(Take(), (Log{"line @[Leave3]"}));
}

}  // namespace
