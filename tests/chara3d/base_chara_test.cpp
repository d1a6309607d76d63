// The 3D object base: route following and its stuck rule, goals, spheres, life, the
// screen test and the overlays, each as a table of the cases that matter.
#include <gtest/gtest.h>

#include "chara3d/object_fixture.h"
#include "core/globals.h"
#include "core/render_device.h"

using namespace charatest;

namespace {

// Builds small C_BaseChara objects by hand, calls one or two of their methods and compares the
// fields or return values with a table of expected results. The fixture pins the two global frame
// times at 17 ms and a factor of 1, because the stuck rule counts milliseconds and the measured
// speed divides by the factor. Scenes, maps and drawing devices are stand-alone helpers that
// record the calls or return fixed values, so a test can also run the same method without them.
class BaseCharaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMs_ = g_FrameMs;
    savedFactor_ = g_FrameFactor;
    g_FrameMs = 17;
    g_FrameFactor = 1.0f;
  }
  // The frame globals are shared by the whole test program, so the saved values go back after each
  // test, even one that changed the factor itself.
  void TearDown() override {
    g_FrameMs = savedMs_;
    g_FrameFactor = savedFactor_;
  }
  int savedMs_ = 0;
  float savedFactor_ = 0;
};

// The distance includes height: 0.4 straight above the point counts as reached, and an offset of
// 0.3 in both x and z gives 0.42. The limit itself is excluded, so 0.5 away the object keeps
// following. Reaching point 0 ends the route, with the state idle and the index at -1.
TEST_F(BaseCharaTest, RoutePointWithinHalfAUnitCountsAsReached) {
  struct Case {
    m3d::Vec3 position;
    int32_t wantState, wantIndex;
  };
  // A one-point route at (3, 4): index 0, the route ends when the point is reached.
  const std::vector<Case> cases = {
      {{3, 0.4f, 4}, kRouteIdle, -1},       // straight above, 0.4 away
      {{3.3f, 0, 4.3f}, kRouteIdle, -1},     // 0.42 away
      {{3.5f, 0, 4}, kRouteFollowing, 0},    // 0.5 is not below 0.5
      {{3, 0, 6}, kRouteFollowing, 0},
  };
  for (const Case& c : cases) {
    C_BaseChara o;
    o.goalX = 3;
    o.goalZ = 4;
    const float pair[2] = {9, 9};  // pair 0 is replaced by the goal
    o.SetRoute(1, pair);
    EXPECT_EQ(o.currentPoint, 0);
    o.position = c.position;
    o.FollowRoute(nullptr);
    EXPECT_EQ(o.routeState, c.wantState) << c.position.x << "," << c.position.y << "," << c.position.z;
    EXPECT_EQ(o.currentPoint, c.wantIndex);
  }
}

// SetRoute starts at index count - 1 and the walk goes down to 0, so two pairs start at index 1.
// Without a stick buffer FollowRoute only has its speed to show, here the full maxSpeed; with one
// it also writes the steering as two axis values.
TEST_F(BaseCharaTest, RouteIsWalkedFromItsLastPointAndSteersTowardsIt) {
  C_BaseChara o;
  o.maxSpeed = 0.2f;
  const float pairs[4] = {0, 0, 0, 10};  // the route's last point is (0, 10), straight ahead in +z
  o.SetRoute(2, pairs);
  EXPECT_EQ(o.currentPoint, 1);
  o.FollowRoute(nullptr);
  EXPECT_FLOAT_EQ(o.speed, 0.2f);
  int32_t stick[2] = {};
  o.FollowRoute(stick);
  // Straight along +z: the angle of (0, -10) is 3 pi / 2, a quarter turn more is a full
  // turn, all of it in stick[1].
  EXPECT_EQ(stick[1], 32767);
  EXPECT_EQ(stick[0], 0);
}

// An object is stuck when its measured speed is below 2 % of its maximum while it heads for the
// same point for more than 2000 ms. With a maximum of 1.0, 0.02 is still fast enough and 0.019 is
// not. When the rule fires, the target point goes to the front of the pending goals and the timer
// returns to 0.
TEST_F(BaseCharaTest, SlowObjectStuckOnOnePointIsQueuedAgainWithItsGoalFirst) {
  struct Case {
    float measured;  // with max speed 1.0
    bool withScene;
    bool requeued;
  };
  const std::vector<Case> cases = {
      {0.02f, true, false},  // at 2 % of max speed: not stuck
      {0.5f, true, false},
      {0.019f, true, true},
      {0.0f, false, true},   // without a scene the goal still goes back, the state stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.measured) + (c.withScene ? " scene" : " none"));
    RecordingBattle battle;
    C_BaseChara o;
    if (c.withScene) o.scene = &battle;
    o.maxSpeed = 1.0f;
    // Set by hand and never refreshed, because the loop calls only FollowRoute and not Move. The
    // object therefore stays at the origin, far from the route's last point at (50, 50), and the
    // route index cannot change.
    o.measuredSpeed = c.measured;
    o.targetPoint = {7, 0, 8};
    o.pendingGoals.push_back({1, 1, 1});
    const float pairs[4] = {0, 0, 50, 50};
    o.SetRoute(2, pairs);
    int frames = 0;
    // The loop ends as soon as a second goal appears. The bound of 200 steps is about 3400 ms,
    // well past the 2000 ms limit, so a case that is still at one goal was really judged not
    // stuck.
    for (; frames < 200 && o.pendingGoals.size() == 1; ++frames) o.FollowRoute(nullptr);
    if (!c.requeued) {
      EXPECT_EQ(o.pendingGoals.size(), 1u);
      EXPECT_GT(o.stuckMs, 2000u);  // keeps growing, tested again every step
      EXPECT_TRUE(battle.log.empty());
      continue;
    }
    // 2000 / 17 is 117 and 117 steps give only 1989 ms, so it takes 118 counted steps (2006 ms) to
    // pass the limit. With the first step, which counts no time, that makes 119.
    EXPECT_EQ(frames, 2000 / 17 + 2);  // the first step sets the previous index only
    ASSERT_EQ(o.pendingGoals.size(), 2u);
    EXPECT_FLOAT_EQ(o.pendingGoals.front().x, 7);
    EXPECT_EQ(o.stuckMs, 0u);
    EXPECT_EQ(o.routeState, c.withScene ? kRouteWaiting : kRouteFollowing);
    EXPECT_EQ(battle.log, c.withScene ? std::vector<std::string>{"append"} : std::vector<std::string>{});
  }
}

// Requesting a route prepends to the scene's queue, queueing appends, and both leave the object
// waiting. Without a scene these two change nothing in the state, so an object already following
// goes on. Cancelling clears the state, the pending goals and the point goal in both cases, since
// that part needs no scene.
TEST_F(BaseCharaTest, RouteRequestsGoThroughTheSceneWhenThereIsOne) {
  struct Case {
    void (*call)(C_BaseChara&);
    std::vector<std::string> log;
    int32_t state;  // with a scene
  };
  const std::vector<Case> cases = {
      {[](C_BaseChara& o) { o.RequestRoute(); }, {"prepend"}, kRouteWaiting},
      {[](C_BaseChara& o) { o.QueueRoute(); }, {"append"}, kRouteWaiting},
      {[](C_BaseChara& o) { o.CancelRoute(); }, {"cancel"}, kRouteIdle},
  };
  for (const Case& c : cases) {
    for (bool withScene : {true, false}) {
      RecordingBattle battle;
      C_BaseChara o;
      o.routeState = kRouteFollowing;
      o.pointGoal = 1;
      o.pendingGoals.push_back({});
      if (withScene) o.scene = &battle;
      c.call(o);
      EXPECT_EQ(battle.log, withScene ? c.log : std::vector<std::string>{});
      if (c.state == kRouteIdle) {
        EXPECT_EQ(o.routeState, kRouteIdle);
        EXPECT_TRUE(o.pendingGoals.empty());
        EXPECT_EQ(o.pointGoal, 0);
      } else {
        EXPECT_EQ(o.routeState, withScene ? c.state : kRouteFollowing);
      }
    }
  }
}

// A count of zero or below is rejected before the route is touched: the fresh object stays idle
// with index -1 and no points.
TEST_F(BaseCharaTest, EmptyRouteChangesNothing) {
  C_BaseChara o;
  const float pair[2] = {1, 1};
  for (int32_t count : {0, -3}) o.SetRoute(count, pair);
  EXPECT_EQ(o.routeState, kRouteIdle);
  EXPECT_EQ(o.currentPoint, -1);
  EXPECT_TRUE(o.routePoints.empty());
}

// A target object wins and leaves the pending goals alone, so one goal is still there afterwards.
// Without a target the oldest goal is taken out: of x = 2 and x = 3 the first is returned and one
// remains. The goal found is also stored in the object's own goal fields, which SetRoute later
// puts in place of pair 0.
TEST_F(BaseCharaTest, GoalComesFromTheTargetElseThePendingGoals) {
  C_BaseChara other;
  other.position = {5, 1, 6};
  struct Case {
    bool withTarget;
    int pending;
    bool found;
    float goalX;
    size_t pendingAfter;
  };
  const std::vector<Case> cases = {
      {true, 1, true, 5, 1}, {false, 2, true, 2, 1}, {false, 0, false, 0, 0}};
  for (const Case& c : cases) {
    C_BaseChara o;
    o.position = {1, 0, 1};
    if (c.withTarget) o.SetTarget(&other);
    for (int i = 0; i < c.pending; ++i) o.AddGoalPoint({2.0f + i, 0, 3});
    m3d::Vec3 start, goal;
    EXPECT_EQ(o.GetGoalPosition(&start, &goal), c.found);
    // The start is filled in even when no goal is found, so it is checked outside the condition.
    EXPECT_FLOAT_EQ(start.x, 1);
    EXPECT_EQ(o.pendingGoals.size(), c.pendingAfter);
    if (c.found) {
      EXPECT_FLOAT_EQ(goal.x, c.goalX);
      EXPECT_FLOAT_EQ(o.goalX, c.goalX);
    }
  }
}

// A real distance is never below 0, so -1 can mark a missing object or goal. From (3, 0, 4) to the
// origin it is 5. The delta runs from the object to its goal: with the point at z = 5 and the
// object at z = 4, d.z is +1.
TEST_F(BaseCharaTest, DistancesAreNegativeWithoutTheirObject) {
  C_BaseChara a, b;
  a.position = {3, 0, 4};
  m3d::Vec3 d;
  EXPECT_FLOAT_EQ(DistanceCharaToChara(&a, b), 5);
  EXPECT_FLOAT_EQ(DistanceCharaToChara(nullptr, b), -1);
  EXPECT_FLOAT_EQ(CharaDelta(&d, nullptr, b), -1);
  EXPECT_FLOAT_EQ(a.GoalDelta(&d), -1);  // neither point goal nor target
  EXPECT_FLOAT_EQ(a.DistanceToGoal(), -1);
  a.SetTarget(&b);
  EXPECT_FLOAT_EQ(a.DistanceToGoal(), 5);
  a.SetTargetPoint({3, 0, 5});  // the point wins over the object
  EXPECT_FLOAT_EQ(a.GoalDelta(&d), 1);
  EXPECT_FLOAT_EQ(d.z, 1);
}

// The overlap of two spheres is the sum of their radii minus the distance of their centres,
// positive when they cross: 0.5 + 0.5 - 0.8 = 0.2, and 0.5 + 0.5 - 1.5 = -0.5. Radii of -1 on both
// sides give -2 even at the same place, so unset spheres never count as a hit. With no sphere
// counted, the very low starting value comes back.
TEST_F(BaseCharaTest, CollisionOverlapIsTheLargestSphereOverlap) {
  struct Case {
    float ra, rb, distance;
    int countA;
    float want;
  };
  const std::vector<Case> cases = {
      {-1, -1, 0, 2, -2},          // no spheres set: negative
      {0.5f, 0.5f, 0.8f, 2, 0.2f},  // touching
      {0.5f, 0.5f, 1.5f, 2, -0.5f},
      {0.5f, 0.5f, 0.8f, 0, -99999.9f},  // no spheres counted
  };
  for (const Case& c : cases) {
    C_BaseChara a, b;
    a.hitSpheres[0].radius = a.hitSpheres[1].radius = c.ra;
    b.hitSpheres[0].radius = b.hitSpheres[1].radius = c.rb;
    a.hitSphereCount = c.countA;
    b.position = {c.distance, 0, 0};
    EXPECT_NEAR(a.CollisionOverlap(b, nullptr), c.want, 1e-4f);
  }
  // A matrix moves this object's centres before the test.
  C_BaseChara a, b;
  a.hitSpheres[0].radius = b.hitSpheres[0].radius = 0.5f;
  a.hitSphereCount = b.hitSphereCount = 1;
  b.position = {10, 0, 0};
  const m3d::Mat4 m = m3d::Translation(9.5f, 0, 0);
  // The matrix puts the centre of a at x = 9.5, which is 0.5 from b, so 1.0 - 0.5 leaves 0.5.
  // Without it the two would be 10 apart and the result -9.
  EXPECT_NEAR(a.CollisionOverlap(b, &m), 0.5f, 1e-5f);
}

// The product is cut, not rounded: 99 * 0.5 = 49.5 gives 49 and 100 * 0.333 gives 33. The down
// flag is cleared even when the ratio is 0 and the life ends at 0.
TEST_F(BaseCharaTest, LifeRatioTruncatesAndClearsDown) {
  const std::vector<std::tuple<int32_t, float, int32_t>> cases = {{99, 0.5f, 49}, {100, 0.333f, 33}, {7, 0, 0}};
  for (auto [maxLife, ratio, want] : cases) {
    C_BaseChara o;
    o.maxLife = maxLife;
    o.down = 1;
    o.SetLifeRatio(ratio);
    EXPECT_EQ(o.life, want);
    EXPECT_EQ(o.down, 0);
  }
}

// The return value is 1 minus the resistance, held to 0..1: 0.25 gives 0.75, -1 would give 2 and
// is held at 1, 3 would give -2 and is held at 0. The velocity itself is not scaled by it; two
// pushes of 1 in x add up to 2 for every resistance.
TEST_F(BaseCharaTest, KnockbackAddsUpAndReturnsTheResistanceLeft) {
  const std::vector<std::pair<float, float>> cases = {{1.0f, 0}, {0.25f, 0.75f}, {-1, 1}, {3, 0}};
  for (auto [resistance, want] : cases) {
    C_BaseChara o;
    o.knockResistance = resistance;
    EXPECT_FLOAT_EQ(o.AddKnockback({1, 0, 0}), want);
    o.AddKnockback({1, 2, 0});
    EXPECT_FLOAT_EQ(o.knockVelocity.x, 2);
  }
}

// Without a map there is no ground to snap to and the wall value is 1. With one, snapping moves
// the object from y = 3 down to the floor at -2 and ends the fall, clearing both the airborne flag
// and the vertical speed, so the next step does not carry on falling.
TEST_F(BaseCharaTest, GroundAndWallsComeFromTheMapWhenThereIsOne) {
  C_BaseChara o;
  EXPECT_FALSE(o.SnapToGround());
  EXPECT_EQ(o.GetWallHere(), 1);
  FloorMap floor(-2.0f, 5);
  o.map = &floor;
  o.position = {1, 3, 1};
  o.airborne = 1;
  o.verticalSpeed = -0.3f;
  EXPECT_TRUE(o.SnapToGround());
  EXPECT_FLOAT_EQ(o.position.y, -2.0f);
  EXPECT_EQ(o.airborne, 0);
  EXPECT_EQ(o.verticalSpeed, 0);
  EXPECT_EQ(o.GetWallHere(), 5);
}

// Moving 0.4 over a factor of 2 measures 0.2. A factor of 0 would divide by zero, so that step
// keeps the last value.
TEST_F(BaseCharaTest, MeasuredSpeedIsPerSixtiethAndAFrozenFrameKeepsIt) {
  C_BaseChara o;
  o.previousPosition = {0, 0, 0};
  o.position = {0, 0, 0.4f};
  g_FrameFactor = 2.0f;
  EXPECT_EQ(o.Move(), -1);
  EXPECT_FLOAT_EQ(o.measuredSpeed, 0.2f);
  g_FrameFactor = 0.0f;
  o.Move();
  EXPECT_FLOAT_EQ(o.measuredSpeed, 0.2f);
}

// The camera stands at z = -10 and looks along +z. The object at z = -20 is behind it, and the one
// at x = 40 is far outside the side edge. At x = 5.5 the box reaches x = 6.5 at its near side,
// where the view extends about 6.6 from the centre.
TEST_F(BaseCharaTest, ScreenTestNeedsOneBoxCornerInsideTheView) {
  const m3d::Mat4 savedView = g_ViewMatrix, savedProj = g_ProjMatrix;
  g_ViewMatrix = m3d::LookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
  g_ProjMatrix = m3d::PerspectiveFovLH(m3d::kPi / 4, 16.0f / 9, 1, 100);
  // The object keeps pointers to these two corners, so they must outlive every object made in the
  // loop.
  const m3d::Vec3 lo{-1, -1, -1}, hi{1, 1, 1};
  struct Case {
    m3d::Vec3 position;
    bool onScreen;
  };
  const std::vector<Case> cases = {{{0, 0, 0}, true}, {{0, 0, -20}, false}, {{40, 0, 0}, false}, {{5.5f, 0, 0}, true}};
  for (const Case& c : cases) {
    C_BaseChara o;
    o.boxMin = &lo;
    o.boxMax = &hi;
    o.position = c.position;
    o.world = m3d::Translation(c.position);
    o.UpdateScreenPos();
    EXPECT_EQ(o.onScreen, c.onScreen ? 1 : 0) << c.position.x << " " << c.position.z;
  }
  g_ViewMatrix = savedView;
  g_ProjMatrix = savedProj;
}

// Alpha falls in a straight line from 255 at distance 0 to 48 at distance 10 and stays at 48
// (0x30) beyond. Halfway, at 5, the value is 151.5 and comes out as 152. This alpha replaces the
// one in the colour passed in; only the lower 24 bits of that colour are kept.
TEST_F(BaseCharaTest, TargetLineFadesWithDistance) {
  charatest::VertexKeepingDevice* device = new charatest::VertexKeepingDevice();
  gpu::Device* saved = g_Device;
  g_Device = device;
  struct Case {
    float distance;
    uint32_t alpha;
  };
  const std::vector<Case> cases = {{0, 255}, {5, 152}, {10.0f, 48}, {10.01f, 0x30}, {50, 0x30}};
  for (const Case& c : cases) {
    C_BaseChara a, b;
    b.position = {c.distance, 0, 0};
    device->drawn.clear();
    a.DrawTargetLine(0x123456);
    EXPECT_TRUE(device->drawn.empty());  // no target, no line
    a.SetTarget(&b);
    a.DrawTargetLine(0xFF123456);
    ASSERT_EQ(device->drawn.size(), 1u);
    for (size_t i = 0; i < 6; ++i) {
      auto v = device->Vertex<gpu::NormalColorTexVertex>(0, i);
      EXPECT_EQ(v.diffuse, c.alpha << 24 | 0x123456u) << c.distance;
    }
    auto top = device->Vertex<gpu::NormalColorTexVertex>(0, 5);
    EXPECT_FLOAT_EQ(top.y, c.distance / 2 + 1);
    EXPECT_FLOAT_EQ(top.u, 1);
    EXPECT_FLOAT_EQ(top.v, 0);
  }
  g_Device = saved;
  device->Release();
}

// Both conditions must hold: a kind of -1 or a visible flag of 0 draws nothing. The square is 100
// wide and hangs from the screen position, which is the middle of its top edge: (100, 200) gives x
// 50 to 150 and y 200 to 300.
TEST_F(BaseCharaTest, HighlightIsASquareUnderTheScreenPositionOfKindedVisibleObjects) {
  charatest::VertexKeepingDevice* device = new charatest::VertexKeepingDevice();
  gpu::Device* saved = g_Device;
  g_Device = device;
  struct Case {
    int32_t kind;
    uint8_t visible;
    bool drawn;
  };
  for (const Case& c : std::vector<Case>{{-1, 1, false}, {3, 0, false}, {3, 1, true}}) {
    C_BaseChara o;
    o.kind = c.kind;
    o.visible = c.visible;
    o.screenPos = {100, 200, 0.5f};
    device->drawn.clear();
    o.DrawHighlight();
    ASSERT_EQ(device->drawn.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    EXPECT_EQ(o.highlightVertices.size(), 12u);
    auto first = device->Vertex<gpu::ScreenVertex>(0, 0), third = device->Vertex<gpu::ScreenVertex>(0, 2);
    EXPECT_FLOAT_EQ(first.x, 50);
    EXPECT_FLOAT_EQ(first.y, 200);
    EXPECT_FLOAT_EQ(third.x, 150);
    EXPECT_FLOAT_EQ(third.y, 300);
    EXPECT_EQ(first.diffuse, 0x88ffffffu);
    // Read after the draw: fog is on and blending is off again, which later draws would otherwise
    // inherit wrongly.
    EXPECT_EQ(device->GetRenderState(gpu::RenderState::FogEnable), 1u);
    EXPECT_EQ(device->GetRenderState(gpu::RenderState::AlphaBlendEnable), 0u);
  }
  g_Device = saved;
  device->Release();
}

}  // namespace
