// The battle's pointer: the right click that opens the right menu (and where it opens),
// the right click's closing of each menu, the wheel's zoom steps in single precision, the
// drags that turn the camera, and the pick of units and ground under the cursor with the
// rules of the order or skill being aimed.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_control_fixture.h"
#include "chara3d/anime_chara.h"
#include "chara3d/camera.h"
#include "platform/window.h"

namespace {

using battletest::kLeftPress;
using battletest::kRightPress;
using battletest::kRightRelease;

class BattleInputTest : public battletest::BattleControlTest {
 protected:
  // The key goes in as a window event, the way a real one does. Its state is not part of the
  // battle object, so a test that presses Ctrl releases it again at its end.
  static void HoldCtrl(bool on) { win::TranslateEvent(win::KeyEvent("Ctrl", on)); }

  // A camera looking down at the origin from above and behind it, so the middle of the
  // screen points at the ground there.
  void CameraOverOrigin() {
    battle->camera = new C_Camera();
    battle->camera->aspect = 1280.0f / 720.0f;
    battle->camera->position = {0, 10, -5};
    battle->camera->lookAt = {0, 0, 0};
  }
  // Sets the fields the picking tests depend on. The target rules below take sides 0 and 1 as
  // allies of a user on side 0, and side 2 as opponents; a kind of -1 marks a unit whose character
  // is gone.
  static void Place(C_BaseChara& u, int32_t side, m3d::Vec3 at, int32_t kind = 1) {
    u.inUse = 1;
    u.visible = 1;
    u.side = side;
    u.kind = kind;
    u.life = 100;
    u.position = at;
  }

};

// ---- the right menu ----

TEST_F(BattleInputTest, TheRightMenuOpensAfterAClickThatWandersAtMost32Pixels) {
  for (int travel : {0, 32, -32, 33, -33}) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::to_string(travel) + (vertical ? " down" : " across"));
      // The ten combinations share one battle, so the event, the click state, the menu mode and
      // the drag flag are put back first. Idle gives Started a known answer, idle.evt, for the
      // case that nothing else was started.
      Idle();
      g_BattleInput = BattleInputState{};
      battle->battleState = kBattleRunning;
      battle->menuMode = -1;
      battle->rightDrag = 0;
      g_MouseX = g_ClickX = 100;
      g_MouseY = g_ClickY = -40;
      // The click takes three frames: press, move with the button held, release. The travel is not
      // known at the press, so the menu can open at the release at the earliest. The click
      // position starts equal to the cursor, which makes the travel begin at 0.
      g_RightButtonHeld = 1;
      g_MouseEvents = kRightPress;
      battle->Update(PadInput{});
      g_MouseEvents = 0;
      (vertical ? g_MouseY : g_MouseX) += travel;
      battle->Update(PadInput{});
      g_RightButtonHeld = 0;
      g_MouseEvents = kRightRelease;
      battle->Update(PadInput{});
      g_MouseEvents = 0;
      const bool opens = travel >= -32 && travel <= 32;
      EXPECT_EQ(battle->battleState, opens ? kBattleRightMenu : kBattleRunning);
      EXPECT_EQ(Started(), opens ? "RightMenu.evt *lbl_Init" : "idle.evt *lbl_Init");
      if (opens) {
        EXPECT_EQ(battle->menuItem, 0);
        EXPECT_EQ(battle->menuMode, -1);
      }
    }
  }
}

TEST_F(BattleInputTest, AMenuNearTheRightOrBottomEdgeOpensMovedBackByItsSize) {
  struct Case {
    int screenW, screenH, mouseX, mouseY, w, h, x, y;
  };
  // Cursor positions count from the middle of the screen, results from the top-left corner of a
  // 1280 x 720 layout. (600, 340) is the point (1240, 700), and less the menu's size that gives
  // (1020, 470). A menu fits while cursor plus size is at most half the screen: 420 + 220 = 640
  // stays, 421 moves. On the larger screen 500 / 1.5 is 333.3, and 333.3 + 360 - 230 is cut to
  // 463.
  const Case cases[] = {
      {1280, 720, 0, 0, 220, 230, 640, 360},          // the middle: at the cursor
      {1280, 720, 600, 340, 220, 230, 1020, 470},     // the bottom-right corner: 220 left, 230 up
      {1280, 720, 420, 130, 220, 230, 1060, 490},     // exactly at the limits: stays
      {1280, 720, 421, 131, 220, 230, 841, 261},      // one past them: moves
      {1280, 720, 600, -300, 180, 180, 1060, 60},     // only the right edge
      {1920, 1080, 900, 500, 220, 230, 1020, 463},    // scaled 1.5: design pixels, truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mouseX) + "," + std::to_string(c.mouseY) + " on " + std::to_string(c.screenW));
    SetScreenSize(c.screenW, c.screenH);
    RecomputeLayoutScale();
    int32_t x = -1, y = -1;
    C_SceneGame_Dummy::MenuPositionFor(c.mouseX, c.mouseY, c.w, c.h, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // The right click stores the right menu's place for its script.
  SetScreenSize(1280, 720);
  // The last row left the scale at 1.5, and the place expected below needs 1 again. It equals the
  // second row's result, so the right menu is taken as 220 by 230.
  RecomputeLayoutScale();
  g_MouseX = 600;
  g_MouseY = 340;
  battle->battleState = kBattleRunning;
  battle->RightClick();
  EXPECT_EQ(battle->fastVars.nums[0], 1020);
  EXPECT_EQ(battle->fastVars.nums[1], 470);
}

TEST_F(BattleInputTest, ARightClickClosesTheMenuOnTop) {
  C_AnimeChara member;
  struct Case {
    const char* name;
    int32_t state, item, mode;
    uint8_t allParty;
    int goals;  // move points of the menu unit, or shared ones for the whole party
    int32_t stateAfter, itemAfter, modeAfter;
    const char* started;  // empty: none
    const char* returnTo;  // the menu the status or configuration menu goes back to
    int goalsAfter;
  };
  // A click goes back one level at a time: from skill use (8) to the skill list (7), from there to
  // the character menu (5), and from there to no menu. In a move order it takes back points first:
  // with 2 set, one stays and the order goes on, but taking the last one ends the order.
  const Case cases[] = {
      {"skill aim ends", kBattleSkillTarget, -1, -1, 0, 0, kBattleRunning, -1, -1, "", "", 0},
      {"party instruction", kBattleRightMenu, 1, 1, 0, 0, kBattleRightMenu, 0, 1, "RightMenu_sub.evt", "", 0},
      {"configuration", kBattleRightMenu, 2, 3, 0, 0, kBattleRightMenu, 0, -1, "ConfMenu.evt", "RightMenu.evt", 0},
      {"item 3 stays", kBattleRightMenu, 3, 7, 0, 0, kBattleRightMenu, 3, 7, "", "", 0},
      {"status", kBattleRightMenu, 4, 5, 0, 0, kBattleRightMenu, 0, -1, "StatusMenu.evt", "RightMenu.evt", 0},
      {"the right menu itself", kBattleRightMenu, 0, 2, 0, 0, kBattleRunning, -1, -1, "RightMenu.evt", "", 0},
      {"skill list", kBattleCharaMenu, 7, 17, 0, 0, kBattleCharaMenu, 5, -1, "CharaMenu_sub_3D.evt", "", 0},
      {"skill use", kBattleCharaMenu, 8, 24, 0, 0, kBattleCharaMenu, 7, 17, "CharaMenu_sub_sub_3D.evt", "", 0},
      {"special use", kBattleCharaMenu, 12, 28, 0, 0, kBattleCharaMenu, 11, 18, "CharaMenu_sub_sub_3D.evt", "", 0},
      {"status of a unit", kBattleCharaMenu, 15, 16, 0, 0, kBattleCharaMenu, 5, -1, "StatusMenu.evt",
       "CharaMenu_3D.evt", 0},
      {"a move point taken back", kBattleCharaMenu, 5, 13, 0, 2, kBattleCharaMenu, 5, 13, "", "", 1},
      {"the last move point ends the order", kBattleCharaMenu, 5, 13, 0, 1, kBattleRunning, -1, -1,
       "CharaMenu_3D.evt", "", 0},
      {"a shared point taken back", kBattleCharaMenu, -1, 13, 1, 3, kBattleCharaMenu, -1, 13, "", "", 2},
      {"the party's order ends", kBattleCharaMenu, -1, 13, 1, 0, kBattleRunning, -1, -1, "RightMenu.evt", "", 0},
      {"the character menu", kBattleCharaMenu, 5, -1, 0, 0, kBattleRunning, -1, -1, "CharaMenu_3D.evt", "", 0},
      {"script wait", kBattleScriptWait, 0, -1, 0, 0, kBattleScriptWait, 0, -1, "", "", 0},
      {"map refresh", kBattleMapRefresh, 0, -1, 0, 0, kBattleMapRefresh, 0, -1, "", "", 0},
      {"cut-in", kBattleCutin, 0, -1, 0, 0, kBattleCutin, 0, -1, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Idle();
    commands.clear();
    battle->fastVars.strs[19].clear();
    battle->battleState = c.state;
    battle->menuItem = c.item;
    battle->menuMode = c.mode;
    battle->allPartyOrder = c.allParty;
    battle->menuUnit = &member;
    // The points go into the one list that the row's order uses, and the other is emptied. A click
    // that took from the wrong list would leave the count below too high.
    member.pendingGoals.assign(c.allParty ? 0 : c.goals, m3d::Vec3{1, 0, 1});
    battle->sharedWaypoints.assign(c.allParty ? c.goals : 0, m3d::Vec3{1, 0, 1});
    battle->RightClick();
    EXPECT_EQ(battle->battleState, c.stateAfter);
    EXPECT_EQ(battle->menuItem, c.itemAfter);
    EXPECT_EQ(battle->menuMode, c.modeAfter);
    EXPECT_EQ(Started(), c.started[0] ? std::string(c.started) + " *lbl_Destroy" : "idle.evt *lbl_Init");
    EXPECT_EQ(battle->fastVars.strs[19], c.returnTo);
    const size_t left = c.allParty ? battle->sharedWaypoints.size() : member.pendingGoals.size();
    EXPECT_EQ(left, static_cast<size_t>(c.goalsAfter));
    if (c.stateAfter == kBattleRunning && c.state != kBattleRightMenu) EXPECT_EQ(battle->menuUnit, nullptr);
    const bool orderEnded = c.mode == 13 && c.stateAfter == kBattleRunning;
    // The commands are counted, not merely searched, so a prompt closed twice fails as well as one
    // left open.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kCloseOrderWindow), orderEnded ? 1 : 0)
        << "the order's prompt closes with the order";
    if (orderEnded) EXPECT_EQ(battle->allPartyOrder, 0);
  }
}

// ---- the wheel and the drags ----

TEST_F(BattleInputTest, TheWheelZoomsInSinglePrecisionStepsAndCtrlChangesTheCloseUp) {
  battle->camera = new C_Camera();
  struct Case {
    const char* name;
    bool ctrl;
    int32_t zoomStep;
    float zoom;
    int steps, times;
    int32_t focusMode;
    int32_t zoomStepAfter;
    float zoomAfter;
    int32_t focusModeAfter;
  };
  // The close view is zoom step 3. Entering it sets the zoom to 0.5, and a wheel step up leaves it
  // for step 0 without touching the zoom. With Ctrl the zoom stays and focusCamMode moves instead:
  // down for a wheel step up, up for a step down, held between 0 and 3.
  const Case cases[] = {
      // 1.0 less five tenths in single precision is 0.4999999: below 0.5, the close view.
      {"five steps down", false, 1, 1.0f, -1, 5, 0, 3, 0.5f, 0},
      {"four steps down", false, 1, 1.0f, -1, 4, 0, 1, 1.0f - 0.1f - 0.1f - 0.1f - 0.1f, 0},
      // 0.6 less a tenth is exactly 0.5: not below it, so the far view stays.
      {"down to exactly 0.5", false, 1, 0.6f, -1, 1, 0, 1, 0.5f, 0},
      // 1.0 plus five tenths is 1.5000001: set back to 1.5.
      {"five steps up", false, 2, 1.0f, 1, 5, 0, 2, 1.5f, 0},
      {"up out of the close view", false, 3, 0.5f, 1, 1, 0, 0, 0.5f, 0},
      {"down in the close view", false, 3, 0.5f, -1, 1, 0, 3, 0.5f, 0},
      {"ctrl up", true, 1, 1.0f, 1, 1, 2, 1, 1.0f, 1},
      {"ctrl up at 0", true, 1, 1.0f, 1, 2, 0, 1, 1.0f, 0},
      {"ctrl down at 3", true, 1, 1.0f, -1, 2, 2, 1, 1.0f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoldCtrl(c.ctrl);
    battle->zoomStep = c.zoomStep;
    battle->zoom = c.zoom;
    battle->focusCamMode = c.focusMode;
    battle->camera->glideRequest = 0;
    g_WheelSteps = c.steps;
    // g_WheelSteps stays set during the loop, so each pass acts as a new frame with one step. The
    // rounding comes from separate subtractions, which a single jump of five tenths would not
    // reproduce.
    for (int i = 0; i < c.times; ++i) battle->WheelInput();
    g_WheelSteps = 0;
    EXPECT_EQ(battle->zoomStep, c.zoomStepAfter);
    // The comparison is exact, because the cases differ in the last places of a float. That is why
    // four steps down expect four written-out subtractions: they do not give the same value as
    // 0.6f.
    EXPECT_EQ(battle->zoom, c.zoomAfter);
    EXPECT_EQ(battle->focusCamMode, c.focusModeAfter);
    EXPECT_EQ(battle->camera->glideRequest, c.ctrl ? 0 : 1) << "every plain wheel step glides the camera";
  }
  HoldCtrl(false);
}

TEST_F(BattleInputTest, DragsTurnAndMoveTheCameraByTheCursorsTravel) {
  struct Case {
    const char* name;
    bool left, right, ctrl;
    int dx, dy;
    bool taken;
    int32_t axis1X, axis1Y, q, w;
  };
  // A pixel is worth 8191, or 2047 for the left drag with Ctrl: 2 pixels right give -16382 on the
  // stick, 3 pixels left give 3 x 2047 = 6141 on Q. The stick runs against the cursor on both
  // axes; Q and W take the amount without a sign and ignore up and down movement.
  const Case cases[] = {
      {"left: the stick", true, false, false, 2, -1, true, -16382, 8191, 0, 0},
      {"left with ctrl, leftwards: Q", true, false, true, -3, 4, true, 0, 0, 6141, 0},
      {"left with ctrl, rightwards: W", true, false, true, 2, 0, true, 0, 0, 0, 4094},
      {"right, leftwards: Q", false, true, false, -3, 0, true, 0, 0, 24573, 0},
      {"right, rightwards: W", false, true, false, 1, 9, true, 0, 0, 0, 8191},
      {"no drag", false, false, false, 5, 5, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoldCtrl(c.ctrl);
    battle->leftDrag = c.left;
    battle->rightDrag = c.right;
    battle->dragAnchorX = 10;
    battle->dragAnchorY = 20;
    g_MouseX = 10 + c.dx;
    g_MouseY = 20 + c.dy;
    // Both buttons are held in all rows, so the drag flags and Ctrl alone decide what the movement
    // does.
    g_LeftButtonHeld = g_RightButtonHeld = 1;
    PadInput in{};
    EXPECT_EQ(battle->CameraDragInput(in), c.taken);
    EXPECT_EQ(in.axis1X, c.axis1X);
    EXPECT_EQ(in.axis1Y, c.axis1Y);
    EXPECT_EQ(in.qAxis, c.q);
    EXPECT_EQ(in.wAxis, c.w);
    // With the anchor moved, the next frame counts just the new travel; an anchor left behind
    // would add the whole way again frame after frame.
    if (c.taken) EXPECT_EQ(battle->dragAnchorX, static_cast<float>(g_MouseX)) << "the anchor follows the cursor";
    // The first frame without the button ends the drag.
    g_LeftButtonHeld = g_RightButtonHeld = 0;
    battle->CameraDragInput(in);
    EXPECT_EQ(battle->leftDrag, 0);
    EXPECT_EQ(battle->rightDrag, 0);
  }
  HoldCtrl(false);
}

// ---- picking ----

TEST_F(BattleInputTest, TheRayPicksTheLaterOfOverlappingVisibleUnits) {
  // The ray runs along z from -5 to 5 and passes through all three units. The pick is the last
  // visible unit in the list, not the one nearest to the ray's start: near wins once it comes
  // second.
  C_BaseChara near, far, hidden;
  Place(near, 2, {0, 0, 0});
  Place(far, 2, {0, 0, 0.3f});
  Place(hidden, 2, {0, 0, 0.6f});
  hidden.visible = 0;
  battle->rayNear = {0, 0.5f, -5};
  battle->rayDir = {0, 0, 10};
  struct Case {
    const char* name;
    std::vector<C_BaseChara*> units;
    int32_t state;
    float rayHeight;
    C_BaseChara* picked;
  };
  // A ray at height 0.5 meets a unit in the running state but passes over the spheres at the feet
  // used while aiming, which a ray at 0.1 still hits. At 1.1 it clears the units in the running
  // state too.
  const Case cases[] = {
      {"the later one", {&near, &far}, kBattleRunning, 0.5f, &far},
      {"in either order", {&far, &near}, kBattleRunning, 0.5f, &near},
      {"an invisible unit is passed over", {&near, &far, &hidden}, kBattleRunning, 0.5f, &far},
      {"aiming: spheres at the feet", {&near, &far}, kBattleSkillTarget, 0.5f, nullptr},
      {"aiming: at the feet", {&near, &far}, kBattleSkillTarget, 0.1f, &far},
      {"above everyone", {&near, &far}, kBattleRunning, 1.1f, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle->allUnits = c.units;
    battle->battleState = c.state;
    battle->rayNear.y = c.rayHeight;
    C_BaseChara* picked = nullptr;
    EXPECT_EQ(battle->PickRay(true, false, &picked, nullptr, nullptr), c.picked != nullptr);
    EXPECT_EQ(picked, c.picked);
  }
}

TEST_F(BattleInputTest, ASkillsTargetRulesDecideWhichUnitsCanBeHovered) {
  g_SkillTable.assign(3, SkillRecord{});
  C_BaseChara user, ally, enemy, farEnemy;
  Place(user, 0, {0, 0, 0});
  Place(ally, 1, {2, 0, 0});
  Place(enemy, 2, {0, 0, 2});
  Place(farEnemy, 2, {0, 0, 8});
  struct Case {
    int32_t targetMode, kind;
    bool withUser;
    bool user, ally, enemy, farEnemy;  // allowed
  };
  // The reach is 5 and the user stands at the origin, so the units at distance 2 are in and the
  // one at 8 is out. The user counts among its own allies. An area skill of kind 5 accepts even
  // the unit at 8, so the reach does not limit it here. Without a user there is no point to
  // measure from, and the side rule alone remains.
  const Case cases[] = {
      {0, 1, true, true, true, false, false},    // allies within reach
      {1, 0, true, false, false, true, false},   // opponents within reach
      {2, 0, true, true, true, true, false},     // anyone within reach
      {3, 0, true, false, false, false, false},  // an area: the ground, not a unit
      {3, 5, true, true, true, true, true},      // a summon's point may lie on a unit
      {4, 1, true, true, false, false, false},   // the user alone
      {9, 0, true, true, true, true, true},      // no rule
      {1, 0, false, false, false, true, true},   // without a user: no reach
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.targetMode) + " kind " + std::to_string(c.kind) + (c.withUser ? "" : " no user"));
    SkillRecord& s = g_SkillTable[2];
    s.targetMode = c.targetMode;
    s.kind = c.kind;
    s.reach = 5;
    // SkillTargetAllowed is given just the unit; the skill and its user come from chosenSkill and
    // menuUnit, so both have to be set first.
    battle->chosenSkill = 2;
    battle->menuUnit = c.withUser ? &user : nullptr;
    EXPECT_EQ(battle->SkillTargetAllowed(&user), c.user);
    EXPECT_EQ(battle->SkillTargetAllowed(&ally), c.ally);
    EXPECT_EQ(battle->SkillTargetAllowed(&enemy), c.enemy);
    EXPECT_EQ(battle->SkillTargetAllowed(&farEnemy), c.farEnemy);
  }
}

TEST_F(BattleInputTest, ThePickFollowsTheOrderBeingGivenAndAPressOnNothingStartsADrag) {
  CameraOverOrigin();
  auto* map = new battletest::FlatMap();
  battle->map = map;
  C_BaseChara ally, enemy;
  struct Case {
    const char* name;
    int32_t state, menuMode;
    C_BaseChara* under;  // the unit at the middle of the screen, or none
    uint32_t events;
    C_BaseChara *hovered, *clicked;
    uint8_t leftDrag;
  };
  // An attack order takes the opponent under the cursor without a press: clicked is set with no
  // event. A member under the cursor is passed over, so the press counts as one on empty ground
  // and starts a drag. In a move order a press starts no drag.
  const Case cases[] = {
      {"an opponent is hovered", kBattleRunning, -1, &enemy, 0, &enemy, nullptr, 0},
      {"an opponent pressed is not clicked", kBattleRunning, -1, &enemy, kLeftPress, &enemy, nullptr, 0},
      {"a member pressed is clicked", kBattleRunning, -1, &ally, kLeftPress, &ally, &ally, 0},
      {"attack order: an opponent is taken at once", kBattleCharaMenu, 12, &enemy, 0, &enemy, &enemy, 0},
      {"attack order: a member is no answer", kBattleCharaMenu, 12, &ally, kLeftPress, nullptr, nullptr, 1},
      {"move order: units are ignored", kBattleCharaMenu, 13, &enemy, kLeftPress, nullptr, nullptr, 0},
      {"a press on the ground drags", kBattleRunning, -1, nullptr, kLeftPress, nullptr, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(ally, 0, {0, 0, 0}, 2);
    Place(enemy, 2, {0, 0, 0}, 1000);
    battle->allUnits = c.under ? std::vector<C_BaseChara*>{c.under} : std::vector<C_BaseChara*>{};
    battle->battleState = c.state;
    battle->menuMode = c.menuMode;
    battle->hoveredUnit = battle->clickedUnit = nullptr;
    battle->leftDrag = battle->rightDrag = 0;
    g_MouseEvents = c.events;
    m3d::Vec3 point{};
    uint8_t walkable = 9;
    battle->MousePick(&point, &walkable, true);
    g_MouseEvents = 0;
    EXPECT_EQ(battle->hoveredUnit, c.hovered);
    EXPECT_EQ(battle->clickedUnit, c.clicked);
    EXPECT_EQ(battle->leftDrag, c.leftDrag);
    EXPECT_NEAR(point.x, 0, 1e-3f);
    EXPECT_NEAR(point.z, 0, 1e-3f);
  }
  // A unit whose character is gone is never hovered.
  Place(enemy, 2, {0, 0, 0}, -1);
  // This unit is visible, in use, alive and under the cursor; its kind of -1 alone keeps it from
  // being hovered.
  battle->allUnits = {&enemy};
  battle->menuMode = -1;
  m3d::Vec3 point{};
  uint8_t walkable = 0;
  battle->MousePick(&point, &walkable, true);
  EXPECT_EQ(battle->hoveredUnit, nullptr);
}

TEST_F(BattleInputTest, WhereTheRayMeetsNoGroundTheLastGroundPointStays) {
  CameraOverOrigin();
  auto* map = new battletest::FlatMap();
  battle->map = map;
  g_MouseX = 0;
  g_MouseY = 0;
  m3d::Vec3 point{};
  // The start value 9 is neither of the two answers, so reading 1 afterwards shows that the call
  // wrote it.
  uint8_t walkable = 9;
  battle->MousePick(&point, &walkable, false);
  EXPECT_NEAR(battle->groundCursor.z, 0, 1e-3f);
  EXPECT_EQ(walkable, 1);
  // Further left on the screen: the ground there is a wall.
  g_MouseX = -300;
  battle->MousePick(&point, &walkable, false);
  // A wall is not walkable but still counts as ground: the ground point moves there, and this copy
  // is what the next pick must give back.
  const m3d::Vec3 last = battle->groundCursor;
  EXPECT_LT(last.x, 0);
  EXPECT_EQ(walkable, 0);
  // The ray's direction is not normalised; it keeps the whole length from the near point to the
  // far point.
  EXPECT_NEAR(m3d::Length(battle->rayDir), m3d::Length(battle->rayFar - battle->rayNear), 1e-3f);
  // Into the sky: the caller's buffer holds garbage; it comes back with the last point.
  map->ground = false;
  g_MouseX = 200;
  point = {1e9f, -1e9f, 1e9f};
  battle->MousePick(&point, &walkable, false);
  EXPECT_EQ(point.x, last.x);
  EXPECT_EQ(point.z, last.z);
  EXPECT_EQ(battle->groundCursor.x, last.x);
  EXPECT_EQ(walkable, 0);
  // Without a buffer for either answer nothing is picked.
  battle->groundCursor = {};
  // The ground is back and the cursor stands right of the middle, so a pick that ran would move x
  // off 0. The 0 below therefore shows that a null buffer stops it.
  map->ground = true;
  battle->MousePick(nullptr, &walkable, false);
  battle->MousePick(&point, nullptr, false);
  EXPECT_EQ(battle->groundCursor.x, 0);
}

}  // namespace
