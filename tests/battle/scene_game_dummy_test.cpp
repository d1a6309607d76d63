// The battle scene's core: its BattleState machine driven by the scripts' messages, the
// two endings handed back to the adventure, the battle clock that runs only while the
// battle runs, the end-of-frame removal, and the cameras' settings per zoom and focus
// mode.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/scene_game_dummy.h"
#include "chara3d/camera.h"
#include "core/globals.h"
#include "save/skill_table.h"
#include "support/event_main_fixture.h"

namespace {

// The expected periods fall by ten for each point of feel, starting from 2000, and stop at 1. A
// feel of 50 gives 2000 - 500 = 1500, while 200 would give 0 and 250 would give -500, so both are
// held at 1.
TEST(BattleActionPeriod, FollowsThePartysFeelAndNeverReachesZero) {
  struct Case {
    int32_t feel, period;
  };
  // Single-precision products: 5 gives 1951, not 1950. From 200 on the period would be
  // zero or negative, and the gauge divides the clock by it.
  const Case cases[] = {{0, 2000}, {5, 1951}, {50, 1500}, {100, 1000}, {200, 1}, {250, 1}, {100000, 1}};
  for (const Case& c : cases) EXPECT_EQ(C_SceneGame_Dummy::ActionPeriodFor(c.feel), c.period) << "feel " << c.feel;
}

// A window can be reached when its number lies from 0 up to count - 1. With five windows 4 is the
// last one and 5 is refused, and with none even 0 is refused. The lower bound needs its own check,
// because -1 is also less than the count.
TEST(BattleWindowTargets, ANegativeWindowNumberNamesNoWindow) {
  struct Case {
    int32_t number, count;
    bool reachable;
  };
  const Case cases[] = {{-1, 5, false}, {-100, 5, false}, {0, 5, true}, {4, 5, true}, {5, 5, false}, {0, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(C_SceneGame_Dummy::WindowTargetReachable(c.number, c.count), c.reachable)
        << c.number << " of " << c.count;
}

// The step is 0.125 * (1 - cos(gap)), signed towards the wanted angle. A quarter turn has a cosine
// of 0 and so moves 0.125, whereas a gap of 0.2 moves only about 0.0025. The turn therefore slows
// down as it nears its goal.
TEST(BattleFocusCamera, TurnsTowardsTheWantedAngleByTheNearerSide) {
  struct Case {
    float yaw, wanted, after;
  };
  const float quarter = 1.5707964f;
  const Case cases[] = {
      {0, 0, 0},                // already there
      {0, quarter, 0.125f},     // a quarter turn left: an eighth of a full step
      {0, -quarter, -0.125f},   // and right
      {1.0f, 1.0f + 0.2f, 1.0f + 0.125f * (1 - std::cos(0.2f))},  // small gaps close slowly
  };
  for (const Case& c : cases) EXPECT_NEAR(FocusYawStep(c.yaw, c.wanted), c.after, 1e-5f) << c.yaw << " to " << c.wanted;
}

// The scene starts here without pools, map or cameras, so a test that needs one of them sets it up
// itself. The input and pending event globals outlive a test, which is why the fixture resets them
// around each one.
class BattleSceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::memset(g_PendingEventFile, 0, sizeof g_PendingEventFile);
    // The label has to be cleared here because TearDown clears the file name only, and one of the
    // tests below leaves "*after" in the label.
    std::memset(g_PendingEventLabel, 0, sizeof g_PendingEventLabel);
    g_MouseEvents = 0;
    g_WheelSteps = 0;
    battle = std::make_unique<C_SceneGame_Dummy>();
  }
  void TearDown() override {
    // The scene goes first, while the engine fixture it was running on still stands.
    battle.reset();
    std::memset(g_PendingEventFile, 0, sizeof g_PendingEventFile);
    g_WheelSteps = 0;
    EngineTest::TearDown();
  }
  // Old waits are dropped before the start, so the new script isn't held up by one that an earlier
  // script left behind.
  void RunScript(const std::string& file) {
    engine->ClearWaits();
    engine->StartEvent(file, "", battle.get());
  }
  std::unique_ptr<C_SceneGame_Dummy> battle;
};

// ProcMessage works through the queue in order and returns -1 while the battle goes on. An ending
// returns 0 at once, leaves the state as it was and names the next event file. Message names are
// case-sensitive, so "end_battle" in small letters changes nothing.
TEST_F(BattleSceneTest, MessagesSwitchTheStateAndAnEndingStopsTheQueue) {
  struct Case {
    const char* name;
    int32_t state;
    std::vector<std::string> messages;
    int32_t stateAfter;
    int result;
    const char* pending;
    double resultVal;  // T_BattleResultVal afterwards (0 when not written)
  };
  const Case cases[] = {
      {"script init ends", kBattleMapRefresh, {"END_SCRIPTINIT"}, kBattleRunning, -1, "", 0},
      {"a script takes the stage", kBattleRunning, {"WAIT"}, kBattleScriptWait, -1, "", 0},
      {"the last message wins", kBattleScriptWait, {"WAIT", "END_SCRIPTINIT"}, kBattleRunning, -1, "", 0},
      {"map refresh", kBattleRunning, {"REFRESH_MAP"}, kBattleMapRefresh, -1, "", 0},
      {"unknown messages change nothing", kBattleRunning, {"NO_SUCH", "end_battle"}, kBattleRunning, -1, "", 0},
      {"won: nothing after it is handled", kBattleRunning, {"END_BATTLE", "WAIT"}, kBattleRunning, 0,
       "result_battle.evt", 1.0},
      {"lost: nothing after it is handled", kBattleMapRefresh, {"LOSE_BATTLE", "END_SCRIPTINIT"},
       kBattleMapRefresh, 0, "result_lose.evt", -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(g_PendingEventFile, 0, sizeof g_PendingEventFile);
    // Starting from 0 lets the check tell a result that was written (1 or -1) from one that
    // ProcMessage left alone.
    engine->flags.SetTempFlagNum("T_BattleResultVal", 0);
    battle->battleState = c.state;
    // The assignment replaces anything an earlier case left in the queue, such as messages behind
    // an ending.
    battle->messageQueue = c.messages;
    EXPECT_EQ(battle->ProcMessage(), c.result);
    EXPECT_EQ(battle->battleState, c.stateAfter);
    EXPECT_STREQ(g_PendingEventFile, c.pending);
    EXPECT_EQ(engine->flags.GetTempFlagNum("T_BattleResultVal"), c.resultVal);
  }
}

TEST_F(BattleSceneTest, TheEndingKeepsThePendingLabelAndClearsTheLevelUpCounts) {
  std::snprintf(g_PendingEventLabel, sizeof g_PendingEventLabel, "*after");
  // Both flags start with values that differ from the expected ones, so the checks show that the
  // ending really writes them: 7 must become 0 and 4 must become -1.
  engine->flags.SetTempFlagNum("T_LvlUpCountChara_3", 7);
  engine->flags.SetTempFlagNum("T_LvlUpCharaNo_10", 4);
  battle->messageQueue = {"END_BATTLE"};
  ASSERT_EQ(battle->ProcMessage(), 0);
  EXPECT_STREQ(g_PendingEventLabel, "*after");
  EXPECT_EQ(engine->flags.GetTempFlagNum("T_LvlUpCountChara_3"), 0);
  // Without a party pool no slot holds a member.
  EXPECT_EQ(engine->flags.GetTempFlagNum("T_LvlUpCharaNo_10"), -1);
}

// The script sends the messages as a battle's first script and its map program do; the
// scene's frame runs the script, then answers its messages, and the clock runs only in
// the frames that start in the running state.
TEST_F(BattleSceneTest, TheScriptsDriveTheStateFrameByFrameAndTheClockRunsOnlyWhileRunning) {
  // Each wait ends the script's run for that frame, so the state change before it can be seen. The
  // last two messages have no wait between them: END_BATTLE is answered first, and REFRESH_MAP
  // must not change the state any more.
  WriteLines("battle.evt", {"ScSendMessage(\"END_SCRIPTINIT\")", "@[Wait]", "ScSendMessage(\"WAIT\")", "@[Wait]",
                            "ScSendMessage(\"END_SCRIPTINIT\")", "@[Wait]", "ScSendMessage(\"END_BATTLE\")",
                            "ScSendMessage(\"REFRESH_MAP\")"});
  battle->battleState = kBattleMapRefresh;
  RunScript("battle.evt");
  const PadInput none{};
  std::vector<int32_t> states;
  int frames = 0, result = -1, clockFrames = 0;
  // The limit of 100 frames keeps a script that never ends its battle from hanging the test. The
  // result then stays -1 and the check after the loop reports it.
  while (result == -1 && frames < 100) {
    const int32_t clock = battle->worldTime;
    result = battle->Update(none);
    if (battle->worldTime != clock) ++clockFrames;
    // Only changes are recorded, so the expected list doesn't depend on how many frames a wait
    // lasts. The state is read after Update, which is why the starting kBattleMapRefresh never
    // appears: the first frame already answers END_SCRIPTINIT.
    if (states.empty() || states.back() != battle->battleState) states.push_back(battle->battleState);
    ++frames;
  }
  ASSERT_EQ(result, 0) << "the battle did not end";
  EXPECT_EQ(states, (std::vector<int32_t>{kBattleRunning, kBattleScriptWait, kBattleRunning}));
  EXPECT_STREQ(g_PendingEventFile, "result_battle.evt");
  EXPECT_EQ(engine->flags.GetTempFlagNum("T_BattleResultVal"), 1.0);
  // The clock ran by the frame's milliseconds in each running frame and in no other.
  EXPECT_GT(clockFrames, 0);
  EXPECT_EQ(battle->worldTime, clockFrames * g_FrameMs);
  EXPECT_EQ(battle->battleTime, battle->worldTime);
  EXPECT_EQ(battle->prevWorldTime, battle->worldTime - g_FrameMs) << "the ending frame returns before the frame's end";
}

// The scene's lists hold plain pointers, so a unit must be gone from all of them before its slot
// is given to another. The second unit shows that removal takes out the queued one alone and keeps
// the rest in order.
TEST_F(BattleSceneTest, AUnitQueuedForRemovalLeavesEveryListAtTheFramesEnd) {
  C_BaseChara u, other;
  u.inUse = other.inUse = 1;
  u.handle = 0x10203;
  battle->battleState = kBattleRunning;
  battle->allUnits = {&other, &u};
  battle->enemies = {&u};
  battle->objectUnits = {&other};
  // The unit stands in the queue twice, on both sides of the other one, so removing just its first
  // entry would not be enough.
  battle->pathQueue = {&u, &other, &u};
  battle->pathInFlight = {&u};
  battle->searchingUnit = &u;
  battle->searchingHandle = u.handle;
  battle->removalQueue = {&u};
  EXPECT_EQ(battle->Update(PadInput{}), -1);
  EXPECT_EQ(battle->allUnits, (std::vector<C_BaseChara*>{&other}));
  EXPECT_TRUE(battle->enemies.empty());
  EXPECT_EQ(battle->objectUnits, (std::vector<C_BaseChara*>{&other}));
  EXPECT_EQ(battle->pathQueue, (std::list<C_BaseChara*>{&other}));
  EXPECT_TRUE(battle->pathInFlight.empty());
  EXPECT_EQ(battle->searchingUnit, nullptr);
  EXPECT_EQ(battle->searchingHandle, -1);
  EXPECT_EQ(u.inUse, 0) << "its slot is free again";
  EXPECT_TRUE(battle->removalQueue.empty());
}

// Nothing is put in the removal queue by hand here. The object step has to notice the down flag
// and queue the unit before the end of the same Update clears the queue. The test also shows that
// the world steps during a map refresh, not just in the running state.
TEST_F(BattleSceneTest, AFallenObjectIsQueuedAndRemovedInTheSameFrame) {
  C_BaseChara rock;
  rock.inUse = 1;
  rock.down = 1;
  battle->battleState = kBattleMapRefresh;
  battle->allUnits = {&rock};
  battle->objectUnits = {&rock};
  battle->Update(PadInput{});
  EXPECT_TRUE(battle->objectUnits.empty());
  EXPECT_TRUE(battle->allUnits.empty());
}

// The unit with its own depth is placed last and must come first after the sort. The other three
// share one depth, so only a stable sort is sure to keep them as a, b, c.
TEST_F(BattleSceneTest, TheFramesDepthSortKeepsEqualDepthsInOrderAndNoUnitStaysBelowTheGround) {
  C_BaseChara a, b, c, near;
  for (C_BaseChara* u : {&a, &b, &c, &near}) u->inUse = 1;
  near.screenDepth = 0.25f;
  b.position.y = -0.4f;
  battle->battleState = kBattleRunning;
  battle->allUnits = {&a, &b, &c, &near};
  battle->Update(PadInput{});
  EXPECT_EQ(battle->allUnits, (std::vector<C_BaseChara*>{&near, &a, &b, &c}));
  EXPECT_EQ(b.position.y, 0.0f);
}

TEST_F(BattleSceneTest, FrozenStatesMoveNoUnitAndNoClock) {
  // Aiming needs a skill to aim: without one the aim ends and the battle runs on.
  const std::vector<SkillRecord> skills = g_SkillTable;
  g_SkillTable.assign(1, SkillRecord{});
  battle->chosenSkill = 0;
  // The values 7 and -1 have no state name here and must freeze the world just as the named states
  // do.
  for (int32_t state : std::initializer_list<int32_t>{kBattleScriptWait, kBattleRightMenu, kBattleCharaMenu, kBattleSkillTarget, 7, -1}) {
    SCOPED_TRACE(state);
    C_BaseChara rock;
    rock.inUse = 1;
    rock.down = 1;  // a world step would queue and remove it
    battle->battleState = state;
    battle->objectUnits = {&rock};
    battle->allUnits = {&rock};
    const int32_t clock = battle->worldTime;
    battle->Update(PadInput{});
    EXPECT_EQ(battle->objectUnits.size(), 1u);
    EXPECT_EQ(battle->worldTime, clock);
    // The lists point at a unit that is local to this pass of the loop, so they are emptied before
    // it goes out of scope.
    battle->objectUnits.clear();
    battle->allUnits.clear();
  }
  // The skill table is a global shared with other tests, so the copy taken at the start is put
  // back.
  g_SkillTable = skills;
}

// Three calls stand for three frames: the press, the move with the button held, and the release. A
// distance of 32 in either direction still counts as a click, and 33 does not.
TEST_F(BattleSceneTest, ARightPressThatWandersMoreThan32PixelsIsNoClick) {
  struct Case {
    int dx, dy;
    bool click;
  };
  const Case cases[] = {{0, 0, true}, {32, 0, true}, {0, -32, true}, {33, 0, false}, {0, 33, false}, {-33, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    g_BattleInput = BattleInputState{};
    g_ClickX = g_MouseX = 100;
    // The negative start makes sure that the distance from the press is measured and not the
    // position itself: a move of -32 ends at -72 and is still a click.
    g_ClickY = g_MouseY = -40;
    g_MouseEvents = 1u << 3;  // the press
    battle->TrackRightClick();
    g_MouseEvents = 0;
    g_MouseX += c.dx;
    g_MouseY += c.dy;
    battle->TrackRightClick();
    g_MouseEvents = 1u << 4;  // the release
    battle->TrackRightClick();
    EXPECT_EQ(g_BattleInput.rightClickCandidate != 0, c.click);
    // The release ends the press whether or not it became a click, so the next press starts
    // afresh.
    EXPECT_EQ(g_BattleInput.rightPressPending, 0);
  }
  // The fixture doesn't reset the mouse and click positions, so the test does it for those that
  // follow.
  g_MouseEvents = 0;
  g_MouseX = g_MouseY = g_ClickX = g_ClickY = 0;
}

TEST_F(BattleSceneTest, CamerasFollowTheZoomAndTheFocusMode) {
  battle->camera = new C_Camera();
  battle->focusCamera = new C_Camera();
  struct Case {
    int32_t zoomStep;
    float zoom;
    int32_t focusMode;
    float height, distance, focusHeight, focusDistance, focusLookAt;
  };
  // In the far views the height is 9 * zoom and the distance 7.5 * zoom, so a zoom of 1.5 gives
  // 13.5 and 11.25. The close view, step 3, has its own values: at the same zoom of 0.5 it uses
  // 1.8 and 3 where step 2 has 4.5 and 3.75. The focus camera depends on the focus mode, and modes
  // 0 and 1 share one setting.
  const Case cases[] = {
      {1, 1.0f, 0, 9.0f, 7.5f, 0.3f, 1.5f, 0.45f},
      {0, 1.5f, 1, 13.5f, 11.25f, 0.3f, 1.5f, 0.45f},
      {2, 0.5f, 2, 4.5f, 3.75f, 1.2f, 1.05f, 0.9f},
      {3, 0.5f, 3, 1.8f, 3.0f, 1.2f, 1.8f, 0.9f},  // the close view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoomStep);
    battle->zoomStep = c.zoomStep;
    battle->zoom = c.zoom;
    battle->focusCamMode = c.focusMode;
    PadInput in{};
    battle->UpdateCameras(in);
    EXPECT_FLOAT_EQ(battle->camera->followHeight, c.height);
    EXPECT_FLOAT_EQ(battle->camera->distance, c.distance);
    EXPECT_FLOAT_EQ(battle->focusCamera->followHeight, c.focusHeight);
    EXPECT_FLOAT_EQ(battle->focusCamera->distance, c.focusDistance);
    EXPECT_FLOAT_EQ(battle->focusCamera->lookAtHeight, c.focusLookAt);
  }
  EXPECT_FLOAT_EQ(battle->camera->lookAtHeight, 1.2f) << "the far views leave the close view's look-at height";
}

TEST_F(BattleSceneTest, TheWheelZoomsInSinglePrecisionStepsIntoAndOutOfTheCloseView) {
  battle->camera = new C_Camera();
  // The wheel value stays set during the loop, so each call counts as one more notch, and it is
  // zeroed afterwards so that no later call sees it.
  auto wheel = [&](int steps, int times) {
    g_WheelSteps = steps;
    for (int i = 0; i < times; ++i) battle->WheelInput();
    g_WheelSteps = 0;
  };
  // Four steps down reach 0.6 - a little; the fifth falls below 0.5: the close view.
  wheel(-1, 4);
  EXPECT_EQ(battle->zoomStep, 1);
  wheel(-1, 1);
  EXPECT_EQ(battle->zoomStep, 3);
  EXPECT_FLOAT_EQ(battle->zoom, 0.5f);
  wheel(-1, 1);
  EXPECT_EQ(battle->zoomStep, 3) << "down in the close view changes nothing";
  // The first notch up only leaves the close view: the step becomes 0 and the zoom stays at 0.5.
  wheel(1, 1);
  EXPECT_EQ(battle->zoomStep, 0);
  EXPECT_FLOAT_EQ(battle->zoom, 0.5f);
  // Ten notches of 0.1 lead from 0.5 to 1.5 and the other two push against the upper limit. The
  // check can ask for exactly 1.5 because the limit replaces the rounded sum.
  wheel(1, 12);
  EXPECT_EQ(battle->zoom, 1.5f);
  EXPECT_EQ(battle->camera->glideRequest, 1);
}

}  // namespace
