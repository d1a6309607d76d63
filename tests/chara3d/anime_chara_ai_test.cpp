// The battle AI on a test double of the battle with scripted random draws: the weighted
// skill choice and its rules, the target search of each action pattern, the wander
// branches, the path re-queue after 4999 ms, the probes against low and tall walls, the
// attack button and the keep-away pattern.
#include <gtest/gtest.h>

#include <cmath>

#include "chara3d/anime_chara.h"
#include "chara3d/unit_map_doubles.h"
#include "core/globals.h"
#include "save/skill_table.h"
#include "support/battle_services_double.h"

namespace {

using testsupport::BattleServicesDouble;

// An opponent standing at a place, alive and in the battle unless the test says not.
struct Opponent {
  explicit Opponent(m3d::Vec3 at, int32_t number = 0) {
    unit.inUse = 1;
    unit.kind = number;
    unit.life = unit.maxLife = 10;
    unit.position = at;
  }
  C_AnimeChara unit;
};

class UnitAITest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleServicesDouble::SetFrame17();
    savedSkills_ = g_SkillTable;
    unit.inUse = 1;
    unit.kind = 1000;
    unit.side = 2;
    unit.life = unit.maxLife = 10;
    unit.maxSpeed = 0.1f;
    unit.scene = &battle;
    unit.map = &ground;
    unit.actionPattern = 1;
  }
  void TearDown() override { g_SkillTable = savedSkills_; }

  testsupport::FrameClockGuard clock;
  BattleServicesDouble battle;
  unittest::BoxMap ground;
  C_AnimeChara unit;

 private:
  std::vector<SkillRecord> savedSkills_;
};

TEST_F(UnitAITest, PickWeighted4FollowsTheRunningSum) {
  struct Case {
    float w[4];
    int roll;
    int32_t expected;
  };
  const Case cases[] = {
      {{0.5f, 0.5f, 0, 0}, 0, 0},     {{0.5f, 0.5f, 0, 0}, 16383, 0}, {{0.5f, 0.5f, 0, 0}, 16384, 1},
      {{0.5f, 0.5f, 0, 0}, 32767, 1}, {{0, 0, 1, 0}, 0, 2},           {{0, 0, 1, 0}, 32767, 2},
      {{0, 0, 0, 0}, 0, -1},          {{0.25f, 0.25f, 0.25f, 0.24f}, 32767, -1},
  };
  for (const Case& c : cases) {
    battle.SetRolls({c.roll});
    EXPECT_EQ(PickWeighted4(9, c.w[0], c.w[1], c.w[2], c.w[3]), c.expected) << c.roll;
  }
}

TEST_F(UnitAITest, SkillDecisionReachCostThresholdAndInterval) {
  // 0: an attack skill of reach 5; 1: an area attack; 2: a recovery; 3: an area recovery.
  g_SkillTable.assign(4, SkillRecord{});
  g_SkillTable[0].reach = 5, g_SkillTable[0].mpCost = 2, g_SkillTable[0].targetMode = 1;
  g_SkillTable[1].targetMode = 3, g_SkillTable[1].mpCost = 1;
  g_SkillTable[2].mpCost = 1;
  g_SkillTable[3].targetMode = 3, g_SkillTable[3].mpCost = 9;
  Opponent foe({0, 0, 0});
  struct Case {
    const char* what;
    float weights[4];
    int16_t skills[4];
    float targetDistance;
    int32_t mp, life;
    int32_t reserved;
  };
  const Case cases[] = {
      {"attack skill, target inside its reach", {1, 0, 0, 0}, {0, -1, -1, -1}, 4.9f, 5, 10, -1},
      {"attack skill, target at its reach", {1, 0, 0, 0}, {0, -1, -1, -1}, 5.0f, 5, 10, 0},
      {"attack skill, too little MP", {1, 0, 0, 0}, {0, -1, -1, -1}, 6.0f, 1, 10, -1},
      {"multi-attack first", {1, 0, 0, 0}, {0, 1, -1, -1}, 6.0f, 5, 10, 1},
      {"support at exactly half life", {0, 1, 0, 0}, {-1, -1, 2, -1}, 1.0f, 5, 5, -1},
      {"support below half life", {0, 1, 0, 0}, {-1, -1, 2, -1}, 1.0f, 5, 4, 2},
      {"multi-recovery too dear: the single one", {0, 1, 0, 0}, {-1, -1, 2, 3}, 1.0f, 5, 4, 2},
      {"choice 2 never reserves", {0, 0, 1, 0}, {0, 1, 2, 3}, 6.0f, 99, 1, -1},
  };
  for (const Case& c : cases) {
    unit.target = &foe.unit;
    foe.unit.position = {c.targetDistance, 0, 0};
    unit.reservedSkill = -1;
    unit.skillTarget = nullptr;
    unit.status.nowMP = c.mp;
    unit.life = c.life;
    std::copy(c.weights, c.weights + 4, unit.aiSkillWeights);
    std::copy(c.skills, c.skills + 4, unit.aiSkills);
    unit.aiSkillFrequency = 0;
    unit.aiSkillMs = 0;
    battle.SetRolls({0});
    unit.SkillDecision();
    EXPECT_EQ(unit.reservedSkill, c.reserved) << c.what;
    EXPECT_EQ(unit.aiSkillMs, 3000) << c.what;
  }
  // An area attack aims at the target's place and lets the target go.
  unit.target = &foe.unit;
  foe.unit.position = {6, 0, 2};
  unit.aiSkills[1] = 1;
  std::fill(unit.aiSkillWeights, unit.aiSkillWeights + 4, 0.0f);
  unit.aiSkillWeights[0] = 1;
  unit.aiSkillMs = 0;
  unit.SkillDecision();
  EXPECT_EQ(unit.target, nullptr);
  EXPECT_FLOAT_EQ(unit.aimPoint.z, 2);
  // Nothing is decided while the timer runs; the next decision waits by frequency.
  struct Interval {
    int32_t frequency, next;
  };
  for (const Interval& i : {Interval{0, 3000}, {1, 6000}, {2, 10000}, {7, 6000}}) {
    unit.aiSkillFrequency = i.frequency;
    unit.aiSkillMs = 18;
    unit.SkillDecision();
    EXPECT_EQ(unit.aiSkillMs, 1);
    unit.SkillDecision();
    EXPECT_EQ(unit.aiSkillMs, i.next) << i.frequency;
  }
  unit.aiSkillFrequency = -1;
  unit.aiSkillMs = 0;
  unit.SkillDecision();
  EXPECT_EQ(unit.aiSkillMs, 0);  // off: the timer does not even run
}

TEST_F(UnitAITest, TargetSearchByPattern) {
  // Column 13, row 9 is a wall: the unit standing in it (x 3.5) is never chosen.
  auto grid = unittest::GridMap({{13, 9}});
  unit.map = grid.get();
  unit.position = {0.5f, 0, 0.5f};
  Opponent near({1.5f, 0, 0.5f}), inWall({3.5f, 0, 0.5f}), mid({4.5f, 0, 0.5f});
  Opponent dead({0.7f, 0, 0.5f}), marker({0.7f, 0, 0.5f}, 10001), empty({0.7f, 0, 0.5f}, -1), gone({0.7f, 0, 0.5f});
  dead.unit.life = 0;
  gone.unit.inUse = 0;
  const CharaList others{&dead.unit, &marker.unit, &empty.unit, &gone.unit, &inWall.unit, &mid.unit};
  CharaList withNear = others;
  withNear.push_back(&near.unit);
  struct Case {
    int32_t pattern, subPattern, side;
    bool nearInA, listBOnly;
    C_BaseChara* expected;
  };
  const Case cases[] = {
      {0, 0, 2, true, false, &near.unit},
      {1, 0, 2, false, false, &mid.unit},
      {2, 0, 2, true, false, &near.unit},  // within attack record 0's reach (1.2)
      {2, 0, 2, false, false, nullptr},    // 4 away is beyond it
      {3, 0, 2, true, false, nullptr},
      {4, 0, 2, true, false, nullptr},
      {5, 0, 2, true, false, nullptr},
      {5, 2, 2, true, false, &near.unit},  // a sub-pattern still searches
      {6, 0, 2, true, false, &near.unit},
      {1, 4, 2, true, false, nullptr},     // sub-pattern 4 only wanders
      {1, 0, 2, true, true, &near.unit},   // the second list, for a unit not of the party
      {1, 0, 0, true, true, nullptr},      // the party searches its first list only
  };
  for (const Case& c : cases) {
    unit.target = nullptr;
    unit.pointGoal = 0;
    unit.actionPattern = c.pattern;
    unit.subPattern = c.subPattern;
    unit.side = c.side;
    unit.wanderMs = 1000;  // no wandering here
    const CharaList* list = c.nearInA ? &withNear : &others;
    unit.opponentsA = c.listBOnly ? nullptr : list;
    unit.opponentsB = c.listBOnly ? list : nullptr;
    unit.ChooseTarget(false, true, true, false);
    EXPECT_EQ(unit.target, c.expected) << "pattern " << c.pattern << " sub " << c.subPattern << " side " << c.side;
  }
  // A fallen target is dropped; pattern 1 makes where it stands its new place to hold.
  unit.actionPattern = 1;
  unit.subPattern = 0;
  unit.target = &dead.unit;
  unit.opponentsA = unit.opponentsB = nullptr;
  battle.log.clear();
  unit.ChooseTarget(false, true, true, false);
  EXPECT_EQ(unit.target, nullptr);
  EXPECT_FLOAT_EQ(unit.holdPoint.x, 0.5f);
  EXPECT_EQ(unit.pointGoal, 1);
  EXPECT_TRUE(battle.Logged("prepend"));
}

TEST_F(UnitAITest, WanderPausesOrWalksToAFreeCell) {
  struct Case {
    const char* what;
    int32_t subPattern;
    bool wanderArg;
    std::vector<int> rolls;
    std::vector<std::pair<int, int>> walls, occupied;
    int32_t pauseMs;  // expected wanderMs, or -1 when it walks
    int goalRow;      // row of the cell walked to (column 10), -1 none
  };
  const Case cases[] = {
      {"a roll of 29 pauses", 1, true, {9503, 32767}, {}, {}, 5000, -1},
      {"the shortest pause", 1, true, {0, 0}, {}, {}, 1000, -1},
      {"a roll of 30 walks up five cells", 1, true, {9831, 0, 32767}, {}, {}, 0, 5},
      {"a wall two cells up: two at most", 1, true, {9831, 0, 32767}, {{10, 7}}, {}, 0, 8},
      {"a wall right above: no walk", 1, true, {9831, 0, 32767}, {{10, 9}}, {}, 0, -1},
      {"a unit right above: no walk", 1, true, {9831, 0, 32767}, {}, {{10, 9}}, 0, -1},
      {"sub-pattern 4 wanders unasked", 4, false, {9831, 0, 32767}, {}, {}, 0, 5},
      {"sub-pattern 1 only when asked", 1, false, {9831, 0, 32767}, {}, {}, 0, -1},
  };
  for (const Case& c : cases) {
    auto grid = unittest::GridMap(c.walls);
    unit.map = grid.get();
    battle.occupied.clear();
    for (auto cell : c.occupied) battle.occupied.insert(cell);
    battle.log.clear();
    battle.SetRolls(c.rolls);
    unit.position = unittest::CellCentre(10, 10);
    unit.pendingGoals.clear();
    unit.target = nullptr;
    unit.pointGoal = 0;
    unit.subPattern = c.subPattern;
    unit.wanderMs = 0;
    unit.opponentsA = unit.opponentsB = nullptr;
    unit.ChooseTarget(false, true, true, c.wanderArg);
    EXPECT_EQ(unit.wanderMs, c.pauseMs) << c.what;
    EXPECT_EQ(battle.Logged("prepend"), c.goalRow >= 0) << c.what;
    if (c.goalRow >= 0) {
      const m3d::Vec3 goal = unittest::CellCentre(10, c.goalRow);
      ASSERT_EQ(unit.pendingGoals.size(), 1u) << c.what;
      EXPECT_FLOAT_EQ(unit.pendingGoals.back().z, goal.z) << c.what;
      EXPECT_FLOAT_EQ(unit.holdPoint.x, goal.x) << c.what;
      EXPECT_EQ(unit.pointGoal, 1);
    }
  }
}

TEST_F(UnitAITest, APathWaitedForMoreThan4999msIsAskedAgainFromTheBack) {
  struct Case {
    int frameMs, frames;
    bool requeued;
  };
  for (const Case& c : {Case{17, 294, false}, {17, 295, true}, {1, 4999, false}, {1, 5000, true}}) {
    g_FrameMs = c.frameMs;
    battle.log.clear();
    unit.routeState = kRouteWaiting;
    unit.routeCounter = 0;
    unit.pendingGoals.clear();
    unit.targetPoint = {2, 0, 3};
    PadInput out;
    for (int i = 0; i < c.frames; ++i) unit.AIStep(&out);
    const std::vector<std::string> expected =
        c.requeued ? std::vector<std::string>{"cancel", "append"} : std::vector<std::string>{};
    EXPECT_EQ(battle.log, expected) << c.frameMs << " ms x " << c.frames;
    EXPECT_EQ(unit.routeState, kRouteWaiting);
    if (c.requeued) {
      EXPECT_EQ(unit.routeCounter, 0);
      ASSERT_EQ(unit.pendingGoals.size(), 1u);
      EXPECT_FLOAT_EQ(unit.pendingGoals.back().z, 3);
    }
  }
}

TEST_F(UnitAITest, ProbesTellAJumpableWallFromOneToWalkRound) {
  unit.jumpHeight = 1.0f;
  unit.position = {0, 0.05f, 0};
  struct Case {
    const char* what;
    float wallAt, wallHeight;  // height 0: no wall
    int32_t probe;
  };
  const Case cases[] = {
      {"open ground", 0, 0, 0},
      {"a low wall right ahead: jump it", 0.5f, 0.5f, 1},
      {"a tall wall right ahead: walk round", 0.5f, 3.0f, -1},
      {"a low wall farther off: walk round", 2.0f, 0.5f, -1},
      {"a wall beyond the reach", 6.0f, 3.0f, 0},
  };
  Opponent foe({4, 0.05f, 0});
  foe.unit.bodyRange = 0.5f;
  unit.target = &foe.unit;
  for (const Case& c : cases) {
    unittest::BoxMap map;
    if (c.wallHeight > 0) map.AddWallAcrossX(c.wallAt, c.wallHeight);
    unit.map = &map;
    EXPECT_EQ(unit.SightProbe({1, 0, 0}, 5.0f), c.probe) << c.what;
    EXPECT_EQ(unit.LineOfSight({5, 0.05f, 0}, unit.position), c.probe) << c.what;
    // The AI walks at its target only when the way is clear or jumpable.
    PadInput out;
    EXPECT_EQ(unit.AIStep(&out), c.probe) << c.what;
    EXPECT_EQ(out.axis1X, c.probe >= 0 ? 32767 : 0) << c.what;
  }
  // Grid walls stand to the sky: never jumpable.
  auto grid = unittest::GridMap({{10, 10}});
  unit.map = grid.get();
  unit.position = {-0.5f, 0, -0.5f};
  EXPECT_EQ(unit.SightProbe({1, 0, 0}, 3.0f), -1);
  EXPECT_EQ(unit.SightProbe({-1, 0, 0}, 3.0f), 0);
  EXPECT_FLOAT_EQ(unit.RayDistance({-1, 0, 0}), 9999.9f);
}

TEST_F(UnitAITest, AttackButtonWithinReachAndReleasedBetweenAttacks) {
  Opponent foe({1.5f, 0, 0});
  foe.unit.bodyRange = 0.5f;  // reach 1.2 + 0.5 covers 1.5
  unit.comboLevel = 2;
  struct Case {
    int32_t pattern;
    uint8_t manual;
    int32_t lastButton;
    float distance;
    int32_t button;
  };
  const Case cases[] = {
      {1, 0, 0, 1.5f, 2}, {1, 0, 1, 1.5f, 0}, {1, 0, 0, 1.8f, 0}, {1, 1, 0, 1.5f, 0},
      {4, 0, 0, 1.5f, 0}, {5, 0, 0, 1.5f, 0}, {6, 0, 0, 1.5f, 0}, {0, 0, 0, 1.5f, 2},
  };
  for (const Case& c : cases) {
    unit.target = &foe.unit;
    foe.unit.position = {c.distance, 0, 0};
    unit.actionPattern = c.pattern;
    unit.manual = c.manual;
    unit.lastInput.button = c.lastButton;
    unit.pointGoal = 0;
    unit.rotation.y = 0;
    PadInput out;
    unit.AIStep(&out);
    EXPECT_EQ(out.button, c.button) << "pattern " << c.pattern << " last " << c.lastButton << " at " << c.distance;
    if (c.pattern < 4 && c.distance < 1.7f) {
      EXPECT_NEAR(unit.rotation.y, 1.5707964f, 1e-5f);  // turned to face it, standing
      EXPECT_EQ(out.axis1X, 0);
    }
  }
  // Either jumping flag holds the jump button down.
  unit.target = nullptr;
  unit.airborne = 1;
  PadInput out;
  unit.AIStep(&out);
  EXPECT_EQ(out.xButton, 1);
}

TEST_F(UnitAITest, KeepAwayFleesAndTurnsAtAWall) {
  Opponent foe({1, 0.05f, 0});
  foe.unit.attacks[0].distAttack = 0.9f;  // its reach 0.9 + 0.1, no body ranges: danger at 1
  foe.unit.attacks[0].rangeAttack = 0.1f;
  unit.position = {0, 0.05f, 0};
  unit.mapSphere.radius = 0.5f;
  unit.SetActionPattern(6);
  unit.pointGoal = 0;
  unit.target = &foe.unit;
  PadInput out;
  unit.AIStep(&out);
  EXPECT_EQ(unit.fleeing, 1);
  EXPECT_EQ(out.axis1X, -32767);  // straight away, toward -x
  EXPECT_FLOAT_EQ(unit.fleeMs, 100);
  unit.AIStep(&out);  // the stored stick repeats while the time runs
  EXPECT_EQ(out.axis1X, -32767);
  // A wall behind turns the flight aside for a second.
  unittest::BoxMap map;
  map.AddWallAcrossX(-0.7f, 3.0f);
  unit.map = &map;
  unit.fleeMs = 0;
  unit.AIStep(&out);
  EXPECT_EQ(out.axis1X, 0);
  EXPECT_EQ(std::abs(out.axis1Y), 32767);
  EXPECT_FLOAT_EQ(unit.fleeMs, 1000);
  // Beyond twice the danger it stops fleeing.
  foe.unit.position = {2.5f, 0.05f, 0};
  unit.fleeMs = 0;
  unit.AIStep(&out);
  EXPECT_EQ(unit.fleeing, 0);
  EXPECT_EQ(out.axis1X, 0);
}

TEST_F(UnitAITest, PatternsRefuseTargetsAndGoalsWhereTheySay) {
  Opponent foe({3, 0, 0});
  unit.position = {1, 0, 1};
  unit.pendingGoals = {{5, 0, 5}};
  unit.SetActionPattern(4);
  EXPECT_EQ(unit.status.actionPat, 4);
  EXPECT_TRUE(unit.pendingGoals.empty());
  unit.SetTarget(&foe.unit);
  EXPECT_EQ(unit.target, nullptr);
  unit.AddGoalPoint({2, 0, 2});
  EXPECT_TRUE(unit.pendingGoals.empty());
  unit.SetTargetPoint({7, 0, 7});
  EXPECT_FLOAT_EQ(unit.targetPoint.x, 1);
  EXPECT_EQ(unit.pointGoal, 0);
  // Out of range patterns change nothing.
  for (int32_t p : {7, -1}) {
    unit.SetActionPattern(p);
    EXPECT_EQ(unit.actionPattern, 4);
  }
  unit.SetActionPattern(1);
  unit.SetTarget(&foe.unit);
  EXPECT_EQ(unit.target, &foe.unit);
  unit.SetManual(1);
  EXPECT_EQ(unit.actionPattern, 3);
  EXPECT_EQ(unit.subPattern, 0);
  // A unit walking to a point leaves it to the route: the step reports no probe.
  unit.pointGoal = 1;
  PadInput out;
  EXPECT_EQ(unit.AIStep(&out), -1);
  EXPECT_EQ(out.axis1X, 0);
  EXPECT_EQ(out.axis1Y, 0);
}

}  // namespace
