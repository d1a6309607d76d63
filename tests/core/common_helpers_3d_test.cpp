/*
 * Checks the 3D helpers that project a world point to the screen, take a screen point back into
 * the world, and turn one vector toward another. The projection tests pass a Camera's two matrices
 * through ProjectToScreen and ScreenToWorld, so a round trip must end where it began.
 * ProjectToScreen gets the viewport size as arguments, but ScreenToWorld works from the global
 * screen size, so a ScreenSize has to be alive around its calls.
 */
#include "core/geometry_3d.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/globals.h"

using namespace m3d;

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

::testing::AssertionResult Near(Vec3 got, Vec3 want, float eps = 1e-4f) {
  // A NaN component makes its comparison false, so it falls through to the failure below.
  if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps &&
      std::fabs(got.z - want.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z
                                       << ") want (" << want.x << ", " << want.y << ", "
                                       << want.z << ")";
}

// The battle camera's matrices: 45 degrees, near 0.1, far 30.3.
struct Camera {
  Vec3 eye{4, 6, -9}, target{0, 0.7f, 0};
  Mat4 view = LookAtLH(eye, target, {0, 1, 0});
  Mat4 proj = PerspectiveFovLH(0.7853982f, 1280.f / 720, 0.1f, 30.3f);
};

// Sets the global screen size for one scope. The initialiser list saves the old size before the
// body overwrites it, and the destructor puts it back, even when an ASSERT leaves the test early.
struct ScreenSize {
  int w, h;
  ScreenSize(int width, int height) : w(g_ScreenWidth), h(g_ScreenHeight) {
    g_ScreenWidth = width;
    g_ScreenHeight = height;
  }
  ~ScreenSize() {
    g_ScreenWidth = w;
    g_ScreenHeight = h;
  }
};

}  // namespace

TEST(CommonHelpers3d, ProjectToScreenPutsTheLookAtPointInTheMiddle) {
  Camera cam;
  Vec3 s;
  ProjectToScreen(s, cam.target, 1280, 720, cam.view, cam.proj);
  // Passing s.z as its own expected value leaves x and y as the real check; depth is bounded
  // separately below.
  EXPECT_TRUE(Near(s, {640, 360, s.z}, 1e-2f));
  EXPECT_GT(s.z, 0);
  EXPECT_LT(s.z, 1);
  // Straight above the look-at point is higher on the screen; the radar's smaller viewport
  // scales the same picture.
  Vec3 up, radar;
  ProjectToScreen(up, cam.target + Vec3{0, 1, 0}, 1280, 720, cam.view, cam.proj);
  EXPECT_LT(up.y, 360);
  ProjectToScreen(radar, cam.target + Vec3{0, 1, 0}, 128, 72, cam.view, cam.proj);
  EXPECT_NEAR(radar.x, up.x / 10, 1e-3f);
  EXPECT_NEAR(radar.y, up.y / 10, 1e-3f);
}

TEST(CommonHelpers3d, ScreenToWorldUndoesProjectToScreen) {
  ScreenSize screen(1280, 720);
  Camera cam;
  const Vec3 points[] = {{0, 0.7f, 0}, {1, 0, 2}, {-3, 1, -1}, {2, 4, 5}};
  for (Vec3 p : points) {
    Vec3 s, back;
    ProjectToScreen(s, p, 1280, 720, cam.view, cam.proj);
    ASSERT_TRUE(ScreenToWorld(cam.view, back, s.x, s.y, s.z, cam.proj));
    // The tolerance is wide because depth is not linear: the look-at point, about 11.2 units away,
    // already has depth 0.994, so a depth error of 1e-6 there moves the result by about 0.001
    // units.
    EXPECT_TRUE(Near(back, p, 2e-2f));
  }
  // The mouse pick: the centre pixel at depth 0 lies on the near plane, on the view line.
  Vec3 nearPt, farPt;
  ASSERT_TRUE(ScreenToWorld(cam.view, nearPt, 640, 360, 0, cam.proj));
  ASSERT_TRUE(ScreenToWorld(cam.view, farPt, 640, 360, 1, cam.proj));
  Vec3 dir = Normalize(cam.target - cam.eye);
  EXPECT_TRUE(Near(nearPt, cam.eye + dir * 0.1f, 1e-3f));
  EXPECT_TRUE(Near(farPt, cam.eye + dir * 30.3f, 5e-2f));
}

TEST(CommonHelpers3d, ScreenToWorldRefusesWhatHasNoInverse) {
  Camera cam;
  Vec3 out{1, 1, 1};
  {
    ScreenSize screen(1280, 720);
    // Scaling z by 0 makes the combined matrix singular, while the screen size is valid, so the
    // matrix alone must cause the refusal.
    EXPECT_FALSE(ScreenToWorld(cam.view, out, 10, 10, 0.5f, Scaling(1, 1, 0)));
    EXPECT_TRUE(Finite(out));
  }
  ScreenSize none(0, 0);
  // Now the matrices are fine and the zero screen size must cause the refusal.
  EXPECT_FALSE(ScreenToWorld(cam.view, out, 10, 10, 0.5f, cam.proj));
  EXPECT_TRUE(Finite(out));
}

TEST(CommonHelpers3d, TurnVectorTowardTurnsBTowardA) {
  // Sine and cosine of 45 degrees: half of a 90 degree turn on a vector of length 2 gives 2 *
  // 0.7071 = 1.414 on both axes.
  const float r = std::sqrt(0.5f);
  struct Case { const char* name; Vec3 a, b; float fraction; Vec3 want; };
  const Case cases[] = {
      {"half way", {0, 0, 1}, {2, 0, 0}, 0.5f, {2 * r, 0, 2 * r}},
      {"all the way keeps b's length", {0, 0, 5}, {2, 0, 0}, 1, {0, 0, 2}},
      {"fraction above 1 is 1", {0, 0, 5}, {2, 0, 0}, 3, {0, 0, 2}},
      {"no turn", {0, 1, 0}, {1, 0, 0}, 0, {1, 0, 0}},
      {"upwards", {0, 1, 0}, {1, 0, 0}, 0.5f, {r, r, 0}},
      {"same direction", {0, 0, 3}, {0, 0, 1}, 0.5f, {0, 0, 1}},
      {"zero target", {0, 0, 0}, {1, 2, 3}, 0.5f, {1, 2, 3}},
      {"zero vector", {1, 0, 0}, {0, 0, 0}, 0.5f, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Vec3 out;
    TurnVectorToward(c.a, c.b, c.fraction, out);
    EXPECT_TRUE(Near(out, c.want)) << c.name;
  }
  // Opposite directions: the turn still happens, in some plane, and keeps the length.
  Vec3 out;
  TurnVectorToward({-1, 0, 0}, {3, 0, 0}, 0.5f, out);
  ASSERT_TRUE(Finite(out));
  // The plane of the turn is left open, so the test pins what holds in all of them: length 3, and
  // no x part after 90 degrees.
  EXPECT_NEAR(Length(out), 3, 1e-4f);
  EXPECT_NEAR(out.x, 0, 1e-4f) << "half of 180 degrees";
  TurnVectorToward({-1, 0, 0}, {3, 0, 0}, 1, out);
  EXPECT_TRUE(Near(out, {-3, 0, 0}, 1e-4f));
  // Nearly parallel unit vectors whose rounded dot exceeds 1 must not give NaN.
  TurnVectorToward(Normalize(Vec3{1, 1e-4f, 0}), Normalize(Vec3{1, 0, 1e-4f}), 0.5f, out);
  EXPECT_TRUE(Finite(out));
}
