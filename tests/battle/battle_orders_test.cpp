// The player's orders after the character menu: attack, move and trace orders given with
// the mouse; aiming skills at units and points; the hero's specials, their partners, the
// special gauge and stock; and the cut-ins that play before strong skills and specials.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_specials.h"
#include "battle/battle_control_fixture.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/ziki_pty.h"
#include "core/globals.h"
#include "save/skill_table.h"

namespace {

using battletest::kLeftPress;
using battletest::kRightPress;
constexpr int32_t kSkills = 190;  // ordinary skills 0..189, specials from 190 on

// Slot n holds kind n - 1, and slot 0 is left to the camera anchor. The opponent stands outside
// the party pool; the tests hand it over directly as the hovered or clicked unit, so nothing here
// depends on picking with the mouse.
class BattleOrdersTest : public battletest::BattleControlTest {
 protected:
  void SetUp() override {
    BattleControlTest::SetUp();
    // The table holds 21 entries more than the count says: special n lies at kSkills + n, so the
    // specials take 190 to 210 while g_SkillCount covers the ordinary skills only.
    g_SkillTable.assign(kSkills + 21, SkillRecord{});
    g_SkillCount = kSkills;
    battle->CreatePools();
    map = new battletest::FlatMap();
    battle->map = map;
    // The hero in slot 1, partners of kinds 1 and 2 in slots 2 and 3; an opponent.
    for (int slot = 1; slot <= 3; ++slot) Member(slot, slot - 1);
    foe.inUse = foe.visible = 1;
    foe.side = 2;
    foe.kind = 1000;
    foe.life = 50;
    foe.position = {0, 0, 3};
  }
  // Tests call this again between rows to bring a fallen member back with full life, 50 skill
  // points and the same three skills. It leaves target, reservedSkill and attackStep alone, so a
  // test that depends on those must reset them itself.
  C_ZikiPty& Member(int slot, int32_t kind) {
    C_ZikiPty& u = battle->partyPool[slot];
    u.inUse = u.visible = 1;
    u.side = 0;
    u.kind = kind;
    u.life = u.maxLife = 100;
    u.status.inBattle = 1;
    u.status.nowMP = 50;
    // Members stand side by side on the positive x side, because negative x is wall on the test
    // map.
    u.position = {static_cast<float>(slot), 0, 0};
    u.learnedSkills.clear();
    // Skills 185 and 186 lie on either side of the number from which a skill plays its cut-in.
    for (int32_t k : {5, 185, 186}) u.learnedSkills.push_back({k, 1, 1});
    return u;
  }
  C_ZikiPty& Hero() { return battle->partyPool[1]; }
  void Press(uint32_t events) { g_MouseEvents = events; }

  battletest::FlatMap* map = nullptr;
  C_AnimeChara foe;
};

// ---- attack, move and trace orders ----

TEST_F(BattleOrdersTest, AnAttackOrderTakesTheClickedOpponentForTheUnitOrTheStandingParty) {
  // Targets are listed for slots 1 to 3, while the menu unit is slot 2 in each row. An order for
  // one unit can therefore only set the middle entry.
  struct Case {
    const char* name;
    uint8_t allParty;
    bool downedThird;  // slot 3 has fallen
    bool downedUnit;   // the menu unit (slot 2) has fallen
    uint32_t events;
    bool clicked;
    std::vector<bool> targets;  // slots 1..3 take the foe
    int32_t stateAfter, modeAfter;
    bool closed;
  };
  // A finished order returns to the running battle even if the unit fell and nobody took the
  // target. A right press only clears the mode and stays in the character menu, and a press on
  // nothing keeps mode 12 waiting.
  const Case cases[] = {
      {"one unit", 0, false, false, kLeftPress, true, {false, true, false}, kBattleRunning, -1, true},
      {"the whole party, the fallen left out", 1, true, false, kLeftPress, true, {true, true, false}, kBattleRunning,
       -1, true},
      {"a unit fallen meanwhile takes none", 0, false, true, kLeftPress, true, {false, false, false}, kBattleRunning,
       -1, true},
      {"a press on nothing waits", 0, false, false, kLeftPress, false, {false, false, false}, kBattleCharaMenu, 12,
       false},
      {"a right press gives up", 0, false, false, kRightPress, true, {false, false, false}, kBattleCharaMenu, -1, true},
      {"no press waits", 0, false, false, 0, true, {false, false, false}, kBattleCharaMenu, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Member restores the life that an earlier row took away, but not the target, so that is
    // cleared here.
    for (int slot = 1; slot <= 3; ++slot) Member(slot, slot - 1).target = nullptr;
    if (c.downedThird) battle->partyPool[3].life = 0;
    if (c.downedUnit) battle->partyPool[2].life = 0;
    Idle();
    // The close command is counted exactly, so commands from earlier rows must not remain.
    commands.clear();
    battle->battleState = kBattleCharaMenu;
    battle->menuMode = 12;
    battle->allPartyOrder = c.allParty;
    battle->menuUnit = &battle->partyPool[2];
    battle->clickedUnit = c.clicked ? &foe : nullptr;
    Press(c.events);
    battle->UpdateOrderTarget(nullptr);
    for (int slot = 1; slot <= 3; ++slot)
      EXPECT_EQ(battle->partyPool[slot].target == &foe, c.targets[slot - 1]) << "slot " << slot;
    EXPECT_EQ(battle->battleState, c.stateAfter);
    EXPECT_EQ(battle->menuMode, c.modeAfter);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kCloseOrderWindow), c.closed ? 1 : 0);
    // Only an order that is over lets go of the unit, runs the menu's closing label and drops the
    // whole-party flag. While it waits or is given up, these are not checked.
    if (c.stateAfter == kBattleRunning) {
      EXPECT_EQ(battle->menuUnit, nullptr);
      EXPECT_EQ(Started(), "CharaMenu_3D.evt *lbl_Destroy");
      EXPECT_EQ(battle->allPartyOrder, 0);
    }
  }
  // The camera anchor in slot 0 fights no one: its order ends at once.
  battle->menuMode = 12;
  battle->battleState = kBattleCharaMenu;
  battle->menuUnit = &battle->partyPool[0];
  // No press is given, yet the order ends. With an ordinary unit the same update would go on
  // waiting, as the last row above shows.
  Press(0);
  battle->UpdateOrderTarget(nullptr);
  EXPECT_EQ(battle->battleState, kBattleRunning);
  EXPECT_EQ(battle->menuMode, -1);
}

TEST_F(BattleOrdersTest, AMoveOrderCollectsPointsOffTheWallsAndADoubleClickSendsTheUnits) {
  C_ZikiPty& unit = battle->partyPool[2];
  battle->battleState = kBattleCharaMenu;
  battle->menuMode = 13;
  battle->menuUnit = &unit;
  // The goals are counted from zero below, so none may be left over.
  unit.pendingGoals.clear();
  struct Point {
    m3d::Vec3 at;
    size_t goals;
  };
  // Negative x is a wall on the test map: it adds nothing.
  const Point points[] = {{{2, 0, 2}, 1}, {{-1, 0, 2}, 1}, {{3, 0, 5}, 2}};
  // The counts run 1, 1, 2: the second click lands on the wall at x = -1 and is dropped without
  // ending the order.
  for (const Point& p : points) {
    battle->groundCursor = p.at;
    Press(kLeftPress);
    battle->UpdateOrderTarget(nullptr);
    EXPECT_EQ(unit.pendingGoals.size(), p.goals) << p.at.x;
  }
  // The press is taken back so that this update carries the double click alone. The flag is a
  // global and is lowered right after, or it would also end the next order.
  Press(0);
  g_LeftDoubleClick = 1;
  battle->UpdateOrderTarget(nullptr);
  g_LeftDoubleClick = 0;
  EXPECT_EQ(unit.pointGoal, 1);
  EXPECT_EQ(unit.routeState, kRouteWaiting);
  // The last point accepted was 3, 0, 5, and its z is what the unit keeps as the place to hold.
  EXPECT_EQ(unit.holdPoint.z, 5) << "it stays at its last point";
  EXPECT_EQ(battle->pathQueue.front(), &unit);
  EXPECT_EQ(battle->battleState, kBattleRunning);
  EXPECT_EQ(battle->menuMode, -1);

  // The whole party: the points are shared and each standing member gets all of them.
  battle->pathQueue.clear();
  battle->battleState = kBattleCharaMenu;
  battle->menuMode = 13;
  // With no menu unit and the party flag set, the clicks gather in sharedWaypoints instead of in
  // one unit's goals. The path queue was emptied above because slot 2 was still waiting in it.
  battle->menuUnit = nullptr;
  battle->allPartyOrder = 1;
  battle->sharedWaypoints.clear();
  g_LeftDoubleClick = 1;
  // A double click without points must not send anyone, so the order stays open and can still
  // collect points below.
  battle->UpdateOrderTarget(nullptr);
  EXPECT_EQ(battle->battleState, kBattleCharaMenu) << "no points yet: nothing happens";
  g_LeftDoubleClick = 0;
  for (float z : {1.0f, 4.0f}) {
    battle->groundCursor = {1, 0, z};
    Press(kLeftPress);
    battle->UpdateOrderTarget(nullptr);
  }
  Press(0);
  g_LeftDoubleClick = 1;
  battle->UpdateOrderTarget(nullptr);
  g_LeftDoubleClick = 0;
  // Each member has its own copy of both points: it heads for z = 1 first and holds at z = 4, the
  // last one.
  for (int slot = 1; slot <= 3; ++slot) {
    const C_ZikiPty& u = battle->partyPool[slot];
    ASSERT_EQ(u.pendingGoals.size(), 2u) << slot;
    EXPECT_EQ(u.pendingGoals.front().z, 1.0f);
    EXPECT_EQ(u.holdPoint.z, 4.0f);
  }
  EXPECT_EQ(battle->pathQueue.size(), 3u);
  EXPECT_EQ(battle->allPartyOrder, 0);
}

TEST_F(BattleOrdersTest, AMoveOrderScrollsTheViewWhileTheCursorIsNearAnEdge) {
  struct Case {
    int x, y;
    int32_t stickX, stickY;
  };
  // The 1280 x 720 screen: within 64 pixels of an edge the stick is pushed fully.
  const Case cases[] = {{0, 0, 0, 0}, {-577, 0, -32767, 0}, {-576, 0, 0, 0}, {577, -297, 32767, -32767},
                        {0, 297, 0, 32767}, {0, 296, 0, 0}};
  battle->battleState = kBattleCharaMenu;
  battle->menuMode = 13;
  battle->menuUnit = &battle->partyPool[2];
  // Without a press the updates can't add points or end the order, so mode 13 stays open for all
  // the rows.
  Press(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    g_MouseX = c.x;
    g_MouseY = c.y;
    // A fresh zeroed record for each row, so an axis pushed in one row is not seen in the next.
    PadInput in{};
    battle->UpdateOrderTarget(&in);
    EXPECT_EQ(in.axis1X, c.stickX);
    EXPECT_EQ(in.axis1Y, c.stickY);
  }
  battle->UpdateOrderTarget(nullptr);  // no input record: nothing to scroll
}

TEST_F(BattleOrdersTest, ATraceOrderPutsTheCloseUpOnTheUnit) {
  battle->battleState = kBattleCharaMenu;
  battle->menuMode = 14;
  battle->menuUnit = &battle->partyPool[3];
  // One update is enough: a trace order needs no target, so it ends without waiting for a press.
  battle->UpdateOrderTarget(nullptr);
  EXPECT_EQ(battle->focusUnit, &battle->partyPool[3]);
  EXPECT_EQ(battle->battleState, kBattleRunning);
  EXPECT_EQ(battle->menuUnit, nullptr);
}

// ---- skills ----

TEST_F(BattleOrdersTest, ASkillIsAimedOnlyWithTheSkillPointsAndOutsideASkillsAction) {
  // The cost is set to 20 so that 20 points just pay for the skill and 19 do not.
  g_SkillTable[5].mpCost = 20;
  C_ZikiPty& u = battle->partyPool[2];
  struct Case {
    int32_t mp, attackStep, skill;
    bool ifAble, plain;
  };
  // Both calls refuse missing points and numbers outside the table, 9999 and -1. Attack steps 3
  // and 4 stop only SelectSkillIfAble, while SelectSkill still takes the skill; step 2 stops
  // neither.
  const Case cases[] = {{20, -1, 5, true, true},  {19, -1, 5, false, false}, {50, 3, 5, false, true},
                        {50, 4, 5, false, true},  {50, 2, 5, true, true},    {50, -1, 9999, false, false},
                        {50, -1, -1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mp) + " mp, step " + std::to_string(c.attackStep) + ", skill " +
                 std::to_string(c.skill));
    u.status.nowMP = c.mp;
    u.attackStep = c.attackStep;
    battle->battleState = kBattleRunning;
    EXPECT_EQ(battle->SelectSkillIfAble(c.skill, &u), c.ifAble);
    EXPECT_EQ(battle->battleState, c.ifAble ? kBattleSkillTarget : kBattleRunning);
    // The first call may already have moved the battle to the target state, so the second starts
    // again from the running one.
    battle->battleState = kBattleRunning;
    EXPECT_EQ(battle->SelectSkill(c.skill, &u), c.plain);
    if (c.plain) {
      EXPECT_EQ(battle->chosenSkill, c.skill);
      EXPECT_EQ(battle->menuUnit, &u);
    }
  }
}

TEST_F(BattleOrdersTest, SkillsBelow186AreReservedAndFromThereOnPlayTheUsersCutIn) {
  struct Case {
    int32_t skill;
    bool cutin;
  };
  // The two skills next to the limit, given the same target mode and kind, so that only the number
  // can make the difference.
  for (const Case& c : {Case{185, false}, Case{186, true}}) {
    SCOPED_TRACE(c.skill);
    C_ZikiPty& u = Member(2, 1);
    // Member does not clear the reservation, so the first row's 185 would otherwise still be
    // there.
    u.reservedSkill = -1;
    g_SkillTable[c.skill].targetMode = 1;
    g_SkillTable[c.skill].kind = 0;
    battle->cutinActors.clear();
    // Another script is running beforehand, so the file name afterwards tells whether the cut-in's
    // script was started.
    engine->StartEvent("idle.evt", "*lbl_Init", battle.get());
    ASSERT_TRUE(battle->SelectSkill(c.skill, &u));
    battle->clickedUnit = &foe;
    Press(kLeftPress);
    battle->UpdateSkillTarget(foe.position);
    EXPECT_EQ(u.reservedSkill, c.skill);
    EXPECT_EQ(u.target, &foe);
    EXPECT_EQ(battle->battleState, kBattleCutin);
    EXPECT_EQ(battle->chosenSkill, -1);
    EXPECT_EQ(battle->menuUnit, nullptr);
    EXPECT_EQ(g_DimWorld, 1);
    // The two paths exclude each other. Skill 185 lists its user among the cut-in actors and
    // leaves idle.evt running; skill 186 lists nobody and starts SpecialCutin.evt. Both dim the
    // world and put the battle in the cut-in state.
    EXPECT_EQ(battle->cutinActors.size(), c.cutin ? 0u : 1u) << "the reserved user acts in the cut-in state";
    EXPECT_EQ(engine->FileName(), c.cutin ? "SpecialCutin.evt" : "idle.evt");
    if (c.cutin) {
      // The script finds the number of participants first and then their kinds: one participant,
      // of kind 1, with the first picture of that character.
      EXPECT_EQ(battle->fastVars.ints[0], 1);
      EXPECT_EQ(battle->fastVars.ints[1], 1);
      EXPECT_EQ(battle->fastVars.strs[0], "cut_1_1.png");
    }
  }
}

TEST_F(BattleOrdersTest, AimingHighlightsTheAreaAndFiresOnlyWhereTheSkillAllows) {
  C_AnimeChara nearFoe, farFoe, marker;
  for (C_AnimeChara* u : {&nearFoe, &farFoe, &marker}) {
    u->inUse = u->visible = 1;
    u->side = 2;
    u->kind = 1001;
    u->life = 10;
  }
  // Together with foe at z = 3 these distances decide the rows. Within a radius of 2 around foe
  // lie nearFoe, 1 away, and the marker, 0.5 away, but not farFoe, 6 away. The marker is an object
  // and must stay out of the highlights although it is the closest.
  nearFoe.position = {0, 0, 4};
  farFoe.position = {0, 0, 9};
  marker.position = {0, 0, 3.5f};
  marker.kind = 10001;
  battle->enemies = {&foe, &nearFoe, &farFoe};
  battle->objectUnits = {&marker};
  battle->allies = {&battle->partyPool[1], &battle->partyPool[2], &battle->partyPool[3]};
  C_ZikiPty& user = battle->partyPool[2];
  struct Case {
    const char* name;
    int32_t targetMode, kind;
    float reach, radius;
    C_BaseChara *hovered, *clicked;
    uint32_t events;
    m3d::Vec3 ground;
    std::vector<C_BaseChara*> highlighted;
    bool reserved;
  };
  // The unit aimed at is not in its own highlight list, only its neighbours are. An area at z = 4
  // with radius 1.5 takes foe, 1 away, and nearFoe, but not farFoe, 5 away. Rows that fire end
  // with an empty list, even where opponents stand in the area.
  const Case cases[] = {
      {"an opponent's neighbours", 1, 0, 10, 2, &foe, nullptr, 0, {}, {&nearFoe}, false},
      {"no area without a radius", 1, 0, 10, 0, &foe, nullptr, 0, {}, {}, false},
      {"a member is no target of an attack", 1, 0, 10, 2, &battle->partyPool[3], &battle->partyPool[3], kLeftPress,
       {}, {}, false},
      {"fired at the opponent", 1, 0, 10, 2, &foe, &foe, kLeftPress, {}, {}, true},
      {"an area: who stands in it", 3, 0, 10, 1.5f, nullptr, nullptr, 0, {0, 0, 4}, {&foe, &nearFoe}, false},
      {"an area out of reach", 3, 0, 3, 1.5f, nullptr, nullptr, kLeftPress, {0, 0, 9}, {}, false},
      {"an area fired at", 3, 0, 10, 1.5f, nullptr, nullptr, kLeftPress, {1, 0, 4}, {}, true},
      {"a summon onto a wall", 3, 5, 10, 1.5f, nullptr, nullptr, kLeftPress, {-1, 0, 4}, {}, false},
      {"a summon onto the ground", 3, 5, 10, 1.5f, nullptr, nullptr, kLeftPress, {1, 0, 4}, {}, true},
      {"a heal the member does not need", 0, 2, 10, 0, &battle->partyPool[3], &battle->partyPool[3], kLeftPress, {},
       {}, false},
      {"a support skill on a member", 0, 1, 10, 0, &battle->partyPool[3], &battle->partyPool[3], kLeftPress, {}, {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share table entry 7 and fill it anew, so each value a row relies on must be written
    // here.
    SkillRecord& s = g_SkillTable[7];
    s.targetMode = c.targetMode;
    s.kind = c.kind;
    s.reach = c.reach;
    s.radius = c.radius;
    s.statusKind = 1;  // cures poison, which nobody has
    // Member brings the unit back to its three standard skills, so skill 7 is learned again for
    // each row.
    Member(2, 1).learnedSkills.push_back({7, 1, 1});
    user.reservedSkill = -1;
    battle->highlightList.clear();
    ASSERT_TRUE(battle->SelectSkill(7, &user));
    // The hovered unit and the ground point decide what is highlighted, the clicked unit and the
    // press whether the skill is fired. A row can therefore hover without clicking.
    battle->hoveredUnit = c.hovered;
    battle->clickedUnit = c.clicked;
    battle->groundCursor = c.ground;
    Press(c.events);
    battle->UpdateSkillTarget(c.ground);
    EXPECT_EQ(battle->highlightList, c.highlighted);
    EXPECT_EQ(user.reservedSkill == 7, c.reserved);
    EXPECT_EQ(battle->battleState, c.reserved ? kBattleCutin : kBattleSkillTarget);
  }
  // Nothing chosen: back to the battle.
  battle->chosenSkill = -1;
  battle->UpdateSkillTarget({});
  EXPECT_EQ(battle->battleState, kBattleRunning);
}

// ---- specials ----

TEST_F(BattleOrdersTest, EachSpecialNamesItsPartnersAndWhatItTakesOfTheStock) {
  struct Case {
    int32_t special, mask, count, first, second, cost;
  };
  // Bit n of the mask stands for kind n, and bit 0 is the hero. 1027 is 1024 + 2 + 1, kinds 0, 1
  // and 10; 81 is 64 + 16 + 1, kinds 0, 4 and 6. Two participants cost one stock and three cost
  // three. Numbers outside 0 to 20 give the mask -1 and no participants.
  const Case cases[] = {
      {0, 3, 2, 1, -1, 1},     {1, 7, 3, 1, 2, 3},          {5, 1027, 3, 1, 10, 3},
      {16, 81, 3, 4, 6, 3},    {20, 1025, 2, 10, -1, 1},    {21, -1, 0, -1, -1, 1},
      {-1, -1, 0, -1, -1, 1},  {kSkills + 1, 7, 3, 1, 2, 3},  // numbered after the skills
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.special);
    EXPECT_EQ(GetComboMask(c.special), c.mask);
    // Both start at 0, which is not an expected partner, so a value that was never written would
    // be noticed.
    int32_t first = 0, second = 0;
    EXPECT_EQ(DecodeComboMask(c.mask, &first, &second), c.count);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    int32_t members[3];
    EXPECT_EQ(GetComboMembers(c.special, members), c.count);
    EXPECT_EQ(members[0], c.count ? 0 : -1);
    EXPECT_EQ(members[1], c.first);
    EXPECT_EQ(members[2], c.second);
    EXPECT_EQ(SpecialStockCost(c.special), c.cost);
  }
}

TEST_F(BattleOrdersTest, ASpecialNeedsItsPartnersStandingAndEnoughStock) {
  struct Case {
    const char* name;
    int32_t special, stock;
    int downSlot;  // a slot whose unit has fallen, 0 none
    bool ready, usable;
  };
  // Being ready concerns only the participants, being usable also the stock. Special 1 needs kinds
  // 1 and 2 and three stocks, so with two it is ready but not usable.
  const Case cases[] = {
      {"one partner, one stock", 0, 1, 0, true, true},
      {"one partner, no stock", 0, 0, 0, true, false},
      {"two partners, two stocks", 1, 2, 0, true, false},
      {"two partners, three stocks", 1, 3, 0, true, true},
      {"the partner has fallen", 0, 3, 2, false, false},
      {"the hero has fallen", 0, 3, 1, false, false},
      {"a partner not in the party", 11, 3, 0, false, false},
      {"no such special", 21, 3, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int slot = 1; slot <= 3; ++slot) Member(slot, slot - 1);
    // Slot 2 holds kind 1, the partner that special 0 needs, and slot 1 holds the hero.
    if (c.downSlot) battle->partyPool[c.downSlot].life = 0;
    Hero().status.specialStock = c.stock;
    EXPECT_EQ(battle->IsSpecialPartyReady(c.special), c.ready);
    EXPECT_EQ(battle->CanUseSpecial(c.special), c.usable);
  }
}

TEST_F(BattleOrdersTest, TheGaugeFillsToOneMoreStockAndStopsAtTheLast) {
  struct Case {
    int32_t count, stock, feel, gain;
    std::vector<std::pair<int32_t, int32_t>> steps;  // feel, stock after each step
  };
  // At 100 the gauge turns into a stock and starts again from 0 without keeping the rest: 95 + 10
  // gives 0, not 5. The number of specials is the most stocks that can be held. On reaching it the
  // gauge stays at 99, and later steps change nothing.
  const Case cases[] = {
      {3, 0, 98, 1, {{99, 0}, {0, 1}, {1, 1}}},
      {3, 2, 98, 1, {{99, 2}, {99, 3}, {99, 3}}},  // the last stock keeps the gauge just short of full
      {3, 3, 10, 1, {{10, 3}}},                    // full: nothing moves
      {0, 0, 10, 1, {{10, 0}}},                    // no specials learned
      {3, 0, 95, 10, {{0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stock) + " of " + std::to_string(c.count) + " at " + std::to_string(c.feel));
    battle->specialCount = c.count;
    Hero().status.specialStock = c.stock;
    Hero().status.feel = c.feel;
    Hero().status.specialGain = c.gain;
    // The steps run on from one another without a reset, so each pair is the state that the next
    // step starts from.
    for (const auto& [feel, stock] : c.steps) {
      battle->StepSpecialGauge();
      EXPECT_EQ(Hero().status.feel, feel);
      EXPECT_EQ(Hero().status.specialStock, stock);
    }
  }
}

TEST_F(BattleOrdersTest, ASpecialsCutInShowsItsParticipantsAndTakesItsStock) {
  struct Case {
    const char* name;
    int32_t special;
    uint8_t female;
    int32_t count, stock, feel;
    std::vector<int32_t> kinds;  // slots 1..3
    int32_t stockAfter, feelAfter;
    std::vector<std::string> pictures;
    std::vector<int32_t> ints;
  };
  // The first row pays one stock and keeps its gauge at 40. The second starts with all three
  // stocks, so paying one also drops the gauge from 99 to 0. The third pays three. The ints hold
  // the number of participants and then their kinds, with -1 for an empty place.
  const Case cases[] = {
      {"one partner", 0, 0, 3, 1, 40, {0, 1, 2}, 0, 40, {"cut_0_1.png", "cut_1_2.png", ""}, {2, 0, 1, -1}},
      {"the last stock used empties the gauge", 0, 0, 3, 3, 99, {0, 1, 2}, 2, 0,
       {"cut_0_1.png", "cut_1_2.png", ""}, {2, 0, 1, -1}},
      {"two partners, the female lead", 16, 1, 3, 3, 99, {0, 4, 6}, 0, 0,
       {"cut_99_3.png", "cut_4_3.png", "cut_6_3.png"}, {3, 0, 4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The kinds change from row to row because special 16 needs kinds 4 and 6. The reservation
    // left by the row before is cleared along with them.
    for (int slot = 1; slot <= 3; ++slot) Member(slot, c.kinds[slot - 1]).reservedSkill = -1;
    battle->playerIsFemale = c.female;
    battle->specialCount = c.count;
    Hero().status.specialStock = c.stock;
    Hero().status.feel = c.feel;
    // Set beforehand so that the -1 expected below shows it being cleared.
    battle->chosenSkill = kSkills + c.special;
    battle->StartSpecialCutin(kSkills + c.special);
    EXPECT_EQ(Hero().reservedSkill, kSkills + c.special);
    EXPECT_EQ(Hero().status.specialStock, c.stockAfter);
    EXPECT_EQ(Hero().status.feel, c.feelAfter);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(battle->fastVars.strs[i], c.pictures[i]) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(battle->fastVars.ints[i], c.ints[i]) << i;
    EXPECT_EQ(battle->battleState, kBattleCutin);
    EXPECT_EQ(battle->chosenSkill, -1);
    EXPECT_EQ(engine->FileName(), "SpecialCutin.evt");
  }
  // Only the hero fires specials, and only when it can reserve one.
  Member(1, 3).reservedSkill = -1;
  battle->battleState = kBattleSkillTarget;
  battle->StartSpecialCutin(kSkills);
  EXPECT_EQ(Hero().reservedSkill, -1);
  EXPECT_EQ(battle->battleState, kBattleSkillTarget);
}

TEST_F(BattleOrdersTest, TheSkillGoingOffEndsOnlyACutInsPauseAndLightsTheWorldAgain) {
  struct Case {
    int32_t state, stateAfter;
    uint8_t dimAfter;
  };
  // Only the cut-in state is ended. While a skill is being aimed or the battle already runs, both
  // the state and the dimming must stay, even though the same call is made.
  for (const Case& c : {Case{kBattleCutin, kBattleRunning, 0}, Case{kBattleSkillTarget, kBattleSkillTarget, 1},
                        Case{kBattleRunning, kBattleRunning, 1}}) {
    SCOPED_TRACE(c.state);
    battle->battleState = c.state;
    // The first row lights the world again, so it is dimmed anew for each row.
    g_DimWorld = 1;
    EXPECT_EQ(battle->GetBattleState(), c.state) << "the units see the scene's state";
    battle->ResumeFromSkillPause();
    EXPECT_EQ(battle->battleState, c.stateAfter);
    EXPECT_EQ(g_DimWorld, c.dimAfter);
  }
}

TEST_F(BattleOrdersTest, CutInPicturesAreNamedByCharacterAndPart) {
  // The second argument changes only character 0, whose pictures then carry the number 99.
  // Character 4 keeps its own number with the same argument, and the last argument is the part at
  // the end of the name.
  EXPECT_EQ(CutinPictureName(0, false, 1), "cut_0_1.png");
  EXPECT_EQ(CutinPictureName(0, true, 3), "cut_99_3.png");
  EXPECT_EQ(CutinPictureName(4, true, 3), "cut_4_3.png");
  EXPECT_EQ(CutinPictureName(10, false, 2), "cut_10_2.png");
}

}  // namespace
