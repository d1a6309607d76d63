// The follow camera: the smooth approach with its cap and snap, direction mode, the turn
// input, the wall push, and an eye with no view direction, which keeps the last matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chara3d/camera.h"
#include "core/geometry_2d.h"
#include "core/globals.h"
#include "world3d/map_simple_pty.h"

namespace {

// Places a camera on a target at (1, 0, 2) and checks the eye, the look-at point and the global
// matrices it writes. Update takes the pad input, UpdateEye then works out the eye from yaw,
// distance and height, and Draw turns the eye into the view and billboard matrices. The frame
// factor is pinned to 1 because the turn input scales with it.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFactor_ = g_FrameFactor;
    g_FrameFactor = 1.0f;
    target.position = {1, 0, 2};
    camera.SetTarget(&target);
  }
  void TearDown() override { g_FrameFactor = savedFactor_; }
  C_BaseChara target;
  C_Camera camera;
  float savedFactor_ = 1;
};

// Catches both NaN and infinity, which a matrix built from a zero-length direction would contain.
bool Finite(const m3d::Mat4& m) {
  for (const auto& row : m.m)
    for (float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

TEST_F(CameraTest, TheEyeApproachesCappedAndJumpsWhenClose) {
  struct Case {
    const char* what;
    float away;
    uint8_t smooth, glide;
    float moved;
    uint8_t glideAfter;
  };
  const Case cases[] = {
      {"1.0 away moves the cap, not 0.2", 1.0f, 1, 0, 0.15f, 0},
      {"0.5 away moves a fifth", 0.5f, 1, 0, 0.1f, 0},
      {"0.005 away jumps", 0.005f, 1, 0, 0.005f, 0},
      {"without smoothing it jumps", 1.0f, 0, 0, 1.0f, 0},
      {"a glide request approaches once", 1.0f, 0, 1, 0.15f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C_Camera cam;
    cam.SetTarget(&target);
    // A new camera has no earlier eye to approach from, so this gives the resting place: 2.2 from
    // the target along +x at yaw 0, and 1.5 high. Each case needs its own camera for that reason.
    cam.UpdateEye(1);  // the first step snaps
    const m3d::Vec3 wanted = cam.position;
    EXPECT_FLOAT_EQ(wanted.x, 1 + 2.2f);
    EXPECT_FLOAT_EQ(wanted.y, 1.5f);
    // The eye is displaced only in x, so the way it moved is the displacement minus what is left
    // of it.
    cam.position = wanted + m3d::Vec3{c.away, 0, 0};
    cam.smooth = c.smooth;
    cam.glideRequest = c.glide;
    cam.UpdateEye(1);
    EXPECT_NEAR(c.away - (cam.position.x - wanted.x), c.moved, 1e-5);
    EXPECT_EQ(cam.glideRequest, c.glideAfter);
    EXPECT_FLOAT_EQ(cam.lookAt.y, 0.7f);
  }
}

// The eye stands at the target minus the direction times the distance: 2 - 2.2 in z, with x
// unchanged. A full Q deflection would turn the yaw by 0.03 in the normal mode; here it must stay
// 0.
TEST_F(CameraTest, DirectionModeStandsBehindAndIgnoresTheTurnKeys) {
  camera.directionMode = 1;
  camera.direction = {0, 0, 1};
  PadInput in;
  in.qAxis = 32767;
  camera.Update(in);
  camera.UpdateEye(1);
  EXPECT_FLOAT_EQ(camera.position.x, 1);
  EXPECT_FLOAT_EQ(camera.position.y, 1.5f);
  EXPECT_FLOAT_EQ(camera.position.z, 2 - 2.2f);
  EXPECT_FLOAT_EQ(camera.yaw, 0);
}

// Turning is a rate times the frame factor: the stick at full deflection gives 0.02 a frame, so a
// factor of 2 makes 0.04. The second stick moves the height by 0.03 even at a deflection of 100
// out of 32767. No target is set, yet yaw and height are still updated, and the yaw is copied to
// the global one.
TEST_F(CameraTest, TurnInput) {
  struct Case {
    int32_t q, w, stickX, stick2Y;
    float dt, yaw, height;
  };
  const Case cases[] = {
      {32767, 0, 0, 0, 1, 0.03f, 1.5f},        // Q at full deflection: 0.03 a frame
      {0, 32767, 0, 0, 1, -0.03f, 1.5f},       // W the other way
      {32767, 32767, 0, 0, 1, 0.03f, 1.5f},    // Q wins over W
      {0, 0, 32767, 0, 2, -0.04f, 1.5f},       // the stick, over two frames' time
      {0, 0, 0, -100, 1, 0, 1.53f},            // the second stick raises the eye
      {0, 0, 0, 100, 1, 0, 1.47f},
  };
  for (const Case& c : cases) {
    C_Camera cam;
    g_FrameFactor = c.dt;
    PadInput in;
    in.qAxis = c.q;
    in.wAxis = c.w;
    in.axis1X = c.stickX;
    in.axis2Y = c.stick2Y;
    cam.Update(in);
    cam.UpdateEye(1);
    EXPECT_NEAR(cam.yaw, c.yaw, 1e-6) << c.q << " " << c.w << " " << c.stickX;
    EXPECT_NEAR(cam.followHeight, c.height, 1e-6);
    EXPECT_FLOAT_EQ(g_CameraYaw, cam.yaw);
  }
}

// The eye would stand at 1 + 1.9 = 2.9, closer than the 0.2 the camera keeps from a wall, so it is
// pushed back to 2.8. The argument of UpdateEye decides: 0 applies the push, 1 leaves the eye at
// 2.9 although the same map is set.
TEST_F(CameraTest, TheEyeIsPushedOutOfTheMapsWalls) {
  C_MapSimplePty map;
  MapTextData d;
  d.width = d.height = 20;
  d.cellWidth = d.cellDepth = 1.0f;
  d.hasWalls = true;
  d.walls.assign(400, 0);
  // The 20 x 20 map is centred on the origin, so column 13 begins at 13 - 10 = 3. Rows run against
  // z: row 8 covers 10 - 8 = 2 down to 1, which puts the target's z of 1.5 in the middle of the
  // cell.
  d.walls[8 * 20 + 13] = 1;  // x 3..4, z 1..2
  map.ApplyMapText(d);
  target.position = {1, 0, 1.5f};
  camera.distance = 1.9f;  // the eye would stand 0.1 before the wall's left side
  camera.wallMap = &map;
  camera.UpdateEye(0);
  EXPECT_NEAR(camera.position.x, 3 - 0.2f, 1e-5);
  EXPECT_NEAR(g_CameraEye.x, 3 - 0.2f, 1e-5);
  C_Camera unpushed;
  unpushed.SetTarget(&target);
  unpushed.distance = 1.9f;
  unpushed.wallMap = &map;
  unpushed.UpdateEye(1);
  EXPECT_NEAR(unpushed.position.x, 2.9f, 1e-5);
}

// With distance 0 and height 0.7 the eye equals the look-at point and the view has no length; at
// height 3 it runs parallel to the up axis. Neither gives a usable basis.
TEST_F(CameraTest, AnEyeWithoutAViewDirectionKeepsThePreviousMatrices) {
  camera.UpdateEye(1);
  camera.Draw(0);
  const m3d::Mat4 view = g_ViewMatrix, board = g_BillboardMatrix, upright = g_BillboardUprightMatrix;
  const m3d::Vec3 dir = g_CameraViewDir;
  ASSERT_TRUE(Finite(view));
  struct Case {
    const char* what;
    float distance, height;
  };
  // On the look-at point, and straight above it (the view along the up axis).
  for (const Case& c : {Case{"on the look-at point", 0, 0.7f}, Case{"straight above", 0, 3}}) {
    SCOPED_TRACE(c.what);
    C_Camera cam;
    cam.SetTarget(&target);
    cam.distance = c.distance;
    cam.followHeight = c.height;
    // Each case starts from the good matrices again, so the result of one cannot hide a failure in
    // the next.
    g_ViewMatrix = view;
    g_BillboardMatrix = board;
    g_BillboardUprightMatrix = upright;
    g_CameraViewDir = dir;
    cam.UpdateEye(1);
    cam.Draw(0);
    EXPECT_TRUE(Finite(g_ViewMatrix));
    EXPECT_TRUE(Finite(g_BillboardMatrix));
    EXPECT_TRUE(Finite(g_BillboardUprightMatrix));
    EXPECT_TRUE(Finite(g_ProjMatrix));
    EXPECT_TRUE(std::isfinite(g_CameraViewDir.x) && std::isfinite(g_CameraViewDir.y));
    // Compared byte for byte: the matrix must be the untouched old one, not a new one that happens
    // to be close.
    EXPECT_EQ(std::memcmp(&g_ViewMatrix, &view, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&g_BillboardUprightMatrix, &upright, sizeof upright), 0);
  }
}

// The yaw behind the target is minus its rotation minus a quarter turn. A rotation of 0.5 faces
// (0.48, 0.88) in x and z, and the eye lands at about (-0.05, 0.07), which is 2.2 from (1, 2) the
// opposite way.
TEST_F(CameraTest, SnapBehindAndTheRadar) {
  target.rotation.y = 0.5f;
  camera.SnapBehindTarget();
  EXPECT_FLOAT_EQ(camera.yaw, -0.5f - 1.5707964f);
  EXPECT_NEAR(camera.position.x, 1 + 2.2f * std::cos(camera.yaw), 1e-5);
  EXPECT_NEAR(camera.position.z, 2 + 2.2f * std::sin(camera.yaw), 1e-5);
  EXPECT_NEAR(camera.GetYawToTarget(), GetAngle2D(1, 2, camera.position.x, camera.position.z), 1e-6);
  camera.SetRadarView();
  EXPECT_TRUE(Finite(g_RadarView));
  // The radar looks down from 40 above the followed object.
  const m3d::Vec3 below = m3d::TransformCoord({1, 0, 2}, g_RadarView);
  EXPECT_NEAR(below.x, 0, 1e-4);
  EXPECT_NEAR(below.y, 0, 1e-4);
  EXPECT_NEAR(below.z, 40, 1e-4);
}

}  // namespace
