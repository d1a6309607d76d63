// The battle unit's per-frame rules on a test double of the battle: stick input and its
// dead zone, the effective maximum speed, ground rays, the jump cut and landing, route
// reach and the stuck rule, the warp's phases, knock-back, the move against grid walls,
// and the numbers and gauge the overlay draws.
#include <gtest/gtest.h>

#include <cmath>

#include "chara3d/anime_chara.h"
#include "chara3d/object_fixture.h"
#include "chara3d/unit_map_doubles.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "support/battle_services_double.h"

namespace {

using testsupport::BattleServicesDouble;

class UnitFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleServicesDouble::SetFrame17();
    unit.inUse = 1;
    unit.visible = 1;
    unit.kind = 1000;
    unit.side = 2;
    unit.maxSpeed = 0.1f;
    unit.acceleration = 0.01f;
    unit.status.bSpeed = 0;
    unit.scene = &battle;
    unit.map = &ground;
  }
  void OneRoutePoint(float x, float z) {
    unit.routePoints = {{x, z}};
    unit.currentPoint = unit.previousPoint = 0;
    unit.routeState = kRouteFollowing;
    unit.stuckMs = 0;
  }

  testsupport::FrameClockGuard clock;
  BattleServicesDouble battle;
  unittest::BoxMap ground;
  C_AnimeChara unit;
};

TEST_F(UnitFrameTest, StickDeadZoneAndYaw) {
  struct Case {
    int32_t x, y;
    bool controlled, cameraRelative;
    bool moves;
    float yaw;
  };
  const float kHalfPi = 1.5707964f;
  const Case cases[] = {
      {63, -63, true, false, false, 0},        // inside the dead zone on both axes
      {-63, 63, true, false, false, 0},
      {64, 0, true, false, true, kHalfPi},     // one axis out of it is enough
      {0, -64, true, false, true, 3.1415927f},
      {0, 32767, true, false, true, 0},        // straight toward +y: yaw 0
      {32767, 0, false, false, false, 0},      // not controlled: brakes
      {0, 32767, true, true, true, -0.5f},     // camera-relative: minus the camera yaw
  };
  for (const Case& c : cases) {
    unit.speed = 0;
    unit.rotation.y = 0;
    unit.cameraYaw = 0.5f;
    PadInput in;
    in.axis1X = c.x;
    in.axis1Y = c.y;
    unit.ApplyStickInput(in, c.controlled, c.cameraRelative);
    EXPECT_EQ(unit.speed > 0, c.moves) << c.x << "," << c.y;
    EXPECT_NEAR(unit.rotation.y, c.yaw, 1e-5f) << c.x << "," << c.y;
  }
  // Braking: 1.5 accelerations a frame while centred, never through 0.
  unit.speed = 0.05f;
  unit.ApplyStickInput(PadInput{}, true, false);
  EXPECT_NEAR(unit.speed, 0.035f, 1e-6f);
  unit.speed = 0.01f;
  unit.ApplyStickInput(PadInput{}, true, false);
  EXPECT_EQ(unit.speed, 0.0f);
  // A full stick accelerates up to the maximum and no further.
  PadInput full;
  full.axis1Y = 32767;
  for (int i = 0; i < 30; ++i) unit.ApplyStickInput(full, true, false);
  EXPECT_NEAR(unit.speed, 0.1f, 1e-6f);
  // Bound and stopped units do not steer at all.
  for (int32_t a : {3, 6}) {
    unit.ailment = a;
    unit.speed = 0.05f;
    unit.ApplyStickInput(PadInput{}, true, false);
    EXPECT_EQ(unit.speed, 0.05f) << a;
  }
}

TEST_F(UnitFrameTest, MaximumSpeedFromSpeedStatAilmentAndQuickening) {
  struct Case {
    float bSpeed;
    int32_t ailment, stateKind;
    float expected;
  };
  for (const Case& c : {Case{25, -1, -1, 0.2f}, {25, 2, -1, 0.1f}, {25, 2, 5, 0.12f}, {0, -1, 5, 0.12f}, {0, 1, -1, 0.1f}}) {
    unit.status.bSpeed = c.bSpeed;
    unit.ailment = c.ailment;
    unit.stateKind = c.stateKind;
    EXPECT_NEAR(unit.GetMaxSpeed(), c.expected, 1e-6f) << c.bSpeed << " " << c.ailment << " " << c.stateKind;
  }
}

TEST_F(UnitFrameTest, GroundRaysKeepTheUnitJustAboveTheGround) {
  struct Case {
    float y, radius;
    bool pit;
    float expectedY;
    bool falls;
  };
  const Case cases[] = {
      {0.3f, 0, false, 0.05f, false},
      {0.0f, 0, false, 0.05f, false},   // standing on it: lifted to the clearance
      {5.0f, 0.5f, false, 0.05f, false},  // a new unit dropped in at 5.0
      {0.3f, 0.5f, true, 0.3f, true},    // nothing below: it starts falling
  };
  for (const Case& c : cases) {
    unittest::BoxMap map(!c.pit);
    unit.map = &map;
    unit.jumping = 0;
    unit.position = {1, c.y, 1};
    unit.anime.sphereRadius = c.radius;
    unit.UpdateVertical(PadInput{});
    EXPECT_NEAR(unit.position.y, c.expectedY, 1e-5f) << c.y;
    EXPECT_EQ(unit.jumping != 0, c.falls) << c.y;
  }
}

TEST_F(UnitFrameTest, JumpCutOnceAndLanding) {
  unit.jumpSpeed = 0.3f;
  unit.gravity = 0.01f;
  struct Case {
    int32_t jumpButton;
    float first, second;
  };
  // Released while rising: half the speed, once; held: gravity alone.
  for (const Case& c : {Case{0, 0.09f, 0.08f}, {1, 0.19f, 0.18f}}) {
    unit.jumping = 1;
    unit.jumpReleased = 0;
    unit.verticalSpeed = 0.2f;
    unit.position = unit.previousPosition = {0, 3, 0};
    PadInput in;
    in.xButton = c.jumpButton;
    unit.UpdateVertical(in);
    EXPECT_NEAR(unit.verticalSpeed, c.first, 1e-6f) << c.jumpButton;
    unit.UpdateVertical(in);
    EXPECT_NEAR(unit.verticalSpeed, c.second, 1e-6f) << c.jumpButton;
  }
  // Falling at the limit (the jump speed), it lands 0.05 above the floor it would pass.
  unit.jumping = 1;
  unit.verticalSpeed = -0.3f;
  unit.position = unit.previousPosition = {0, 0.2f, 0};
  unit.UpdateVertical(PadInput{});
  EXPECT_EQ(unit.jumping, 0);
  EXPECT_EQ(unit.verticalSpeed, 0.0f);
  EXPECT_NEAR(unit.position.y, 0.05f, 1e-6f);
  EXPECT_EQ(unit.jumpReleased, 0);  // the next jump can be cut again
  // High above, the fall speed never passes the limit.
  unit.jumping = 1;
  unit.verticalSpeed = -0.295f;
  unit.position = unit.previousPosition = {0, 50, 0};
  unit.UpdateVertical(PadInput{});
  EXPECT_NEAR(unit.verticalSpeed, -0.3f, 1e-6f);
  EXPECT_EQ(unit.jumping, 1);
}

TEST_F(UnitFrameTest, RouteReachIsAQuarterForUnitsAndAHalfForOtherObjects) {
  struct Case {
    float distance;
    bool unitReaches, baseReaches;
  };
  for (const Case& c : {Case{0.2f, true, true}, {0.25f, true, true}, {0.3f, false, true}, {0.49f, false, true},
                        {0.6f, false, false}}) {
    unit.position = {0, 0, 0};
    OneRoutePoint(c.distance, 0);
    unit.FollowRoute(nullptr);
    EXPECT_EQ(unit.routeState == kRouteIdle, c.unitReaches) << c.distance;
    OneRoutePoint(c.distance, 0);
    unit.C_BaseChara::FollowRoute(nullptr);
    EXPECT_EQ(unit.routeState == kRouteIdle, c.baseReaches) << c.distance;
  }
}

TEST_F(UnitFrameTest, AGoalInSightIsWalkedToStraight) {
  struct Case {
    float wallHeight;  // 0: no wall
    int32_t index;
  };
  // A wall of any height between unit and goal keeps the search's bends.
  for (const Case& c : {Case{0, 0}, {0.3f, 2}, {3.0f, 2}}) {
    unittest::BoxMap map;
    if (c.wallHeight > 0) map.AddWallAcrossX(2.0f, c.wallHeight);
    unit.map = &map;
    unit.jumpHeight = 1.0f;
    unit.position = {0, 0.05f, 0};
    unit.routePoints = {{5, 0}, {3, 3}, {1, 3}};
    unit.currentPoint = unit.previousPoint = 2;
    unit.routeState = kRouteFollowing;
    unit.FollowRoute(nullptr);
    EXPECT_EQ(unit.currentPoint, c.index) << c.wallHeight;
  }
}

TEST_F(UnitFrameTest, StuckOnARoutePointForMoreThan2000ms) {
  C_AnimeChara enemy;
  enemy.inUse = 1;
  enemy.kind = 0;
  enemy.life = 10;
  enemy.position = {3, 0, 4};
  const CharaList opponents{&enemy};
  struct Case {
    uint8_t pointGoal;
    float measured;
    int frames;
    const char* outcome;  // "none", "requeue", "ends"
  };
  const Case cases[] = {
      {0, 0.0f, 117, "none"},      // 1989 ms
      {0, 0.0f, 118, "requeue"},   // 2006 ms
      {0, 0.011f, 200, "none"},    // above a tenth of the maximum it is not stuck
      {1, 0.0f, 118, "ends"},      // held off its own last point: near enough
  };
  for (const Case& c : cases) {
    battle.log.clear();
    unit.pendingGoals.clear();
    unit.target = nullptr;
    unit.opponentsA = &opponents;
    unit.pointGoal = c.pointGoal;
    unit.position = {0, 0, 0};
    unit.targetPoint = {9, 0, 0};
    OneRoutePoint(9, 0);
    for (int i = 0; i < c.frames; ++i) {
      unit.measuredSpeed = c.measured;
      unit.FollowRoute(nullptr);
    }
    const std::string outcome = battle.Logged("append") ? "requeue" : unit.routeState == kRouteIdle ? "ends" : "none";
    EXPECT_EQ(outcome, c.outcome) << c.frames << " frames, point goal " << int(c.pointGoal);
    if (outcome == "requeue") {
      // It looks again for the nearest opponent and asks for a path to it.
      EXPECT_EQ(unit.target, &enemy);
      ASSERT_FALSE(unit.pendingGoals.empty());
      EXPECT_FLOAT_EQ(unit.pendingGoals.back().x, 3);
      EXPECT_EQ(unit.routeState, kRouteWaiting);
      EXPECT_EQ(unit.stuckMs, 0u);
    }
    if (outcome == "ends") {
      EXPECT_FLOAT_EQ(unit.holdPoint.x, 0);
    }
  }
}

TEST_F(UnitFrameTest, WarpRunsThreePhasesOf500ms) {
  EXPECT_FALSE(unit.UpdateWarp());
  unit.position = {0, 0, 0};
  unit.StartWarp({4, 0, -2});
  EXPECT_EQ(unit.superArmourMs, 99999);
  // Phase 1 and 2 take 30 frames of 17 ms each (510 ms); the move happens at the end of 2.
  struct Step {
    int frames;
    int32_t state;
    float x;
  };
  int done = 0;
  for (const Step& s : {Step{29, 1, 0}, {30, 2, 0}, {59, 2, 0}, {60, 3, 4}, {89, 3, 4}, {90, 0, 4}}) {
    for (; done < s.frames; ++done) EXPECT_TRUE(unit.UpdateWarp());
    EXPECT_EQ(unit.warpState, s.state) << s.frames;
    EXPECT_FLOAT_EQ(unit.position.x, s.x) << s.frames;
  }
  EXPECT_EQ(unit.superArmourMs, 0);
  EXPECT_FALSE(unit.UpdateWarp());
  // Arrived, it holds the new place and asks for a path there ahead of everyone.
  EXPECT_TRUE(battle.Logged("prepend"));
  EXPECT_FLOAT_EQ(unit.holdPoint.z, -2);
  EXPECT_EQ(unit.pointGoal, 1);
  EXPECT_EQ(unit.target, nullptr);
}

TEST_F(UnitFrameTest, KnockBackDriftsAndFadesWithoutTurningRound) {
  struct Case {
    float factor;
    float x, velocity;
  };
  // A frame of 20 (a stall of a third of a second) used to take twice the velocity away.
  for (const Case& c : {Case{1, 0.1f, 0.9f}, {20, 2.0f, 0.0f}}) {
    g_FrameFactor = c.factor;
    unit.position = {};
    unit.knockVelocity = {1, 0, 0};
    unit.UpdateKnockback();
    EXPECT_NEAR(unit.position.x, c.x, 1e-5f) << c.factor;
    EXPECT_NEAR(unit.knockVelocity.x, c.velocity, 1e-5f) << c.factor;
  }
  unit.knockVelocity = {0.01f, 0, 0};
  unit.UpdateKnockback();
  EXPECT_EQ(unit.knockVelocity.x, 0.0f);
}

TEST_F(UnitFrameTest, MoveStopsAtGridWallsAndEndsTheRouteAtItsLastPoint) {
  // A wall along column 10 (x 0..1) from row 5 to 14.
  std::vector<std::pair<int, int>> walls;
  for (int r = 5; r < 15; ++r) walls.push_back({10, r});
  auto grid = unittest::GridMap(walls);
  unit.map = grid.get();
  unit.mapSphere.radius = 0.3f;
  struct Case {
    m3d::Vec3 from, to;
    float maxX;
  };
  // A move across the wall in one frame stops before it; one inside it is put out.
  for (const Case& c : {Case{{-2, 0, 0}, {2, 0, 0}, 0.0f}, {{0.5f, 0, 0}, {0.5f, 0, 0}, 0.01f}}) {
    unit.olderPosition = unit.previousPosition = c.from;
    unit.position = c.to;
    EXPECT_EQ(unit.Move(), -1);
    EXPECT_LE(unit.position.x, c.maxX) << c.to.x;
    EXPECT_EQ(grid->GetWallAt(unit.position), 0) << c.to.x;
  }
  unit.position = unit.olderPosition = unit.previousPosition = {-5, 0, 0};
  OneRoutePoint(-5.25f, 0);
  unit.Move();
  EXPECT_EQ(unit.routeState, kRouteIdle);
  EXPECT_EQ(unit.currentPoint, -1);
}

TEST_F(UnitFrameTest, DamageNumberDigitsAndLifeGauge) {
  charatest::VertexKeepingScope scope;
  g_EffectAtlasWidth = g_EffectAtlasHeight = 512;
  unit.screenPos = {100, 200, 0};
  struct Case {
    int32_t value;
    std::vector<int> digits;  // left to right
    float leftX;
  };
  for (const Case& c : {Case{1234, {2, 3, 4}, 100 - 27}, {5, {5}, 100 - 9}, {47, {4, 7}, 100 - 18}}) {
    scope.device->drawn.clear();
    unit.ShowNumber(c.value, 0);
    unit.DrawDamageNumber();
    ASSERT_EQ(scope.device->drawn.size(), 1u) << c.value;
    ASSERT_EQ(scope.device->drawn[0].size(), c.digits.size() * 6 * sizeof(gpu::ScreenVertex));
    float left = 1e9f;
    for (size_t i = 0; i < c.digits.size(); ++i) {
      // Quads are laid out units first: quad i shows digit i from the right.
      const auto v = scope.device->Vertex<gpu::ScreenVertex>(0, i * 6);
      const int shown = c.digits[c.digits.size() - 1 - i];
      EXPECT_NEAR(v.u * 512, 18.0f * shown, 1e-3f) << c.value;
      EXPECT_EQ(v.diffuse, 0xFFFF1111u);
      left = std::min(left, v.x);
    }
    EXPECT_FLOAT_EQ(left, c.leftX) << c.value;
  }
  // The number rises and fades: gone once its velocity turns.
  unit.ShowNumber(3, 1);
  int frames = 0;
  while (unit.damageNumber.active && frames < 100) unit.DrawDamageNumber(), ++frames;
  EXPECT_EQ(frames, 17);
  // The gauge: empty at Life 0 (the fill has no width), half at half.
  for (auto [life, width] : {std::pair{0, 0.0f}, {5, 19.0f}, {10, 38.0f}}) {
    scope.device->drawn.clear();
    unit.life = life;
    unit.maxLife = 10;
    DrawUnitGauge(unit, -1, UnitGaugeColour(1000));
    ASSERT_EQ(scope.device->drawn.size(), 1u);
    const auto l = scope.device->Vertex<gpu::ScreenVertex>(0, 6), r = scope.device->Vertex<gpu::ScreenVertex>(0, 7);
    EXPECT_FLOAT_EQ(r.x - l.x, width) << life;
    EXPECT_EQ(l.diffuse, 0xFFE92C20u);
  }
  // An ailment icon is a second draw from its cell of the sheet.
  scope.device->drawn.clear();
  DrawUnitGauge(unit, 5, UnitGaugeColour(0));
  ASSERT_EQ(scope.device->drawn.size(), 2u);
  const auto icon = scope.device->Vertex<gpu::ScreenVertex>(1, 0);
  EXPECT_FLOAT_EQ(icon.u * 512, 160);
  EXPECT_FLOAT_EQ(icon.v * 512, 224);
}

}  // namespace
