/*
 * Checks the m3d vector, matrix, quaternion, plane, ray and viewport functions against hand-worked
 * values and against each other. Tables of cases run through small comparison helpers that return
 * a gtest result, so a failure prints the numbers involved. Together the expected values fix the
 * conventions: row vectors with translation in the last matrix row, the left factor of a product
 * applied first, left-handed axes, and clip depth from 0 to 1. The tests share only constants, so
 * their order does not matter.
 */
#include "platform/math3d/math3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace m3d;

namespace {

// An absolute tolerance, not a relative one; checks on larger coordinates or longer calculations
// pass a wider value.
constexpr float kEps = 1e-4f;

::testing::AssertionResult Near(Vec3 got, Vec3 want, float eps = kEps) {
  // A NaN in any component fails the comparison and so ends in the failure below.
  if (std::fabs(got.x - want.x) <= eps && std::fabs(got.y - want.y) <= eps &&
      std::fabs(got.z - want.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z
                                       << ") want (" << want.x << ", " << want.y << ", "
                                       << want.z << ")";
}

::testing::AssertionResult Near(const Mat4& got, const Mat4& want, float eps = kEps) {
  // The test is written as "not within eps" so that a NaN entry counts as a mismatch; "greater
  // than eps" would let it through.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::fabs(got.m[i][j] - want.m[i][j]) <= eps))
        return ::testing::AssertionFailure() << "entry [" << i << "][" << j << "] is "
                                             << got.m[i][j] << ", want " << want.m[i][j];
  return ::testing::AssertionSuccess();
}

// Same rotation: q and -q both count.
::testing::AssertionResult SameTurn(Quat a, Quat b, float eps = kEps) {
  // For unit quaternions this is the cosine of half the angle between the two turns. The default
  // eps therefore accepts turns up to about 0.028 radians apart, much looser than the same eps in
  // Near.
  float d = std::fabs(Dot(a, b));
  if (std::fabs(d - 1) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "|dot| = " << d << " for (" << a.x << ", " << a.y
                                       << ", " << a.z << ", " << a.w << ") and (" << b.x << ", "
                                       << b.y << ", " << b.z << ", " << b.w << ")";
}

// Fills row by row: the fifth value (i = 4) lands in m[1][0]. Pass exactly sixteen values, as
// nothing stops a longer list from running past the matrix.
Mat4 FromRows(std::initializer_list<float> v) {
  Mat4 r;
  int i = 0;
  for (float f : v) r.m[i / 4][i % 4] = f, ++i;
  return r;
}

const float kHalfPi = kPi / 2;

}  // namespace

TEST(Math3d, RotationsTurnTheAxesTheLeftHandedWay) {
  struct Case { const char* name; Mat4 m; Vec3 in, want; };
  // The axis of length 2 must turn like a unit axis. In the last case roll takes +x to +y, which
  // yaw leaves alone; yaw first would take +x to -z, and roll would then leave it there.
  const Case cases[] = {
      {"X +y", RotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
      {"X +z", RotationX(kHalfPi), {0, 0, 1}, {0, -1, 0}},
      {"Y +x", RotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
      {"Y +z", RotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
      {"Z +x", RotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {"axis x = X", RotationAxis({2, 0, 0}, kHalfPi), {0, 1, 0}, {0, 0, 1}},
      {"axis -y", RotationAxis({0, -1, 0}, kHalfPi), {1, 0, 0}, {0, 0, 1}},
      {"axis (1,1,1) 120 deg cycles x->y", RotationAxis({1, 1, 1}, 2 * kPi / 3), {1, 0, 0}, {0, 1, 0}},
      {"zero axis is identity", RotationAxis({0, 0, 0}, 1.0f), {1, 2, 3}, {1, 2, 3}},
      // Roll first, then pitch, then yaw: +z pitches down to -y, which yaw leaves alone
      // (yaw first would have taken +z to +x).
      {"yaw-pitch-roll order", RotationYawPitchRoll(kHalfPi, kHalfPi, 0), {0, 0, 1}, {0, -1, 0}},
      {"roll before yaw", RotationYawPitchRoll(kHalfPi, 0, kHalfPi), {1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& c : cases) EXPECT_TRUE(Near(TransformCoord(c.in, c.m), c.want)) << c.name;
}

TEST(Math3d, ProductsApplyLeftFactorFirst) {
  Vec3 p{1, 0, 0};
  // Scaling first gives 1 * 2 + 1 = 3; in the next line moving first gives (1 + 1) * 2 = 4.
  EXPECT_TRUE(Near(TransformCoord(p, Scaling(2, 2, 2) * Translation(1, 0, 0)), {3, 0, 0}));
  EXPECT_TRUE(Near(TransformCoord(p, Translation(1, 0, 0) * Scaling(2, 2, 2)), {4, 0, 0}));
  // Scale, rotate, translate: the usual world matrix of a model.
  Mat4 world = Scaling(2, 2, 2) * RotationY(kHalfPi) * Translation(10, 0, 0);
  // The point goes from x = 1 to 2, turns to z = -2, then moves by 10 along x.
  EXPECT_TRUE(Near(TransformCoord(p, world), {10, 0, -2}));
  EXPECT_TRUE(Near(TransformNormal(p, world), {0, 0, -2})) << "normals ignore translation";
  Vec4 h = Transform(Vec3{1, 2, 3}, Translation(1, 1, 1));
  EXPECT_FLOAT_EQ(h.w, 1);
  // Compose takes scale, rotation and translation, and must match the three-matrix product above.
  EXPECT_TRUE(Near(TransformCoord(p, Compose({2, 2, 2}, QuatRotationAxis({0, 1, 0}, kHalfPi),
                                             {10, 0, 0})),
                   {10, 0, -2}));
  EXPECT_TRUE(Near(Transpose(Translation(1, 2, 3)),
                   FromRows({1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1})));
}

TEST(Math3d, TransformCoordDividesByW) {
  // Row 2 copies z into w.
  Mat4 m = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
  // Here w is 2, so (2, 4, 2) is halved. In the next line w is 0, and dividing by it would give
  // infinities or NaN.
  EXPECT_TRUE(Near(TransformCoord({2, 4, 2}, m), {1, 2, 1}));
  EXPECT_TRUE(Near(TransformCoord({2, 4, 0}, m), {0, 0, 0})) << "w = 0 gives the origin";
}

TEST(Math3d, InverseUndoesAndReportsSingular) {
  struct Case { const char* name; Mat4 m; float det; };
  // A determinant of NAN means that only the inverse is checked. Rotation and translation leave
  // the determinant alone, so the world case has 0.5 * 2 * 1 = 1. The tiny scale gives 0.01 cubed,
  // which a coarse cutoff for singular matrices would wrongly reject.
  const Case cases[] = {
      {"scaling", Scaling(2, 3, 4), 24},
      {"world", Scaling(0.5f, 2, 1) * RotationYawPitchRoll(0.3f, -1.1f, 2.0f) * Translation(5, -7, 30), 1},
      {"look-at", LookAtLH({3, 4, -10}, {0, 1, 0}, {0, 1, 0}), 1},
      {"perspective", PerspectiveFovLH(0.785398f, 16.f / 9, 0.1f, 30.3f), NAN},
      {"general", FromRows({2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 0, 2}), NAN},
      {"tiny scale stays invertible", Scaling(0.01f, 0.01f, 0.01f), 1e-6f},
  };
  for (const auto& c : cases) {
    Mat4 inv;
    float det = 0;
    ASSERT_TRUE(Inverse(c.m, inv, &det)) << c.name;
    if (!std::isnan(c.det)) {
      // The tolerance scales with the expected value; a fixed 1e-4 would accept 0 where 1e-6 is
      // wanted.
      EXPECT_NEAR(det, c.det, std::fabs(c.det) * 1e-4f) << c.name;
    }
    EXPECT_TRUE(Near(c.m * inv, Mat4{}, 1e-3f)) << c.name;
    EXPECT_TRUE(Near(inv * c.m, Mat4{}, 1e-3f)) << c.name;
  }
  // Both outputs start with values that differ from the expected ones, so the checks show that a
  // failed inversion overwrites them with identity and 0.
  Mat4 singular = Scaling(1, 0, 1), inv = Translation(1, 2, 3);
  float det = 5;
  EXPECT_FALSE(Inverse(singular, inv, &det));
  EXPECT_EQ(det, 0);
  EXPECT_TRUE(Near(inv, Mat4{}, 0));
  // The second row is twice the first, so the matrix is singular without having a zero row.
  EXPECT_FALSE(Inverse(FromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}), inv));
}

TEST(Math3d, NormalizeKeepsZeroAtZero) {
  EXPECT_TRUE(Near(Normalize(Vec3{3, 0, 4}), {0.6f, 0, 0.8f}));
  // Dividing by a zero length would give NaN, so zero vectors must come back unchanged.
  Vec3 z = Normalize(Vec3{0, 0, 0});
  EXPECT_EQ(z.x, 0);
  EXPECT_EQ(z.y, 0);
  EXPECT_EQ(z.z, 0);
  Vec2 z2 = Normalize(Vec2{0, 0});
  EXPECT_EQ(z2.x, 0);
  Vec4 z4 = Normalize(Vec4{});
  EXPECT_EQ(z4.w, 0);
  Quat q = Normalize(Quat{0, 0, 0, 0});
  EXPECT_EQ(q.w, 1) << "a zero quaternion becomes no rotation";
  EXPECT_FLOAT_EQ(Length(Vec2{3, 4}), 5);
  // A quarter of the way: 0 + 4 / 4 = 1, 2 stays 2, and 4 - 4 / 4 = 3.
  EXPECT_TRUE(Near(Lerp(Vec3{0, 2, 4}, Vec3{4, 2, 0}, 0.25f), {1, 2, 3}));
  EXPECT_TRUE(Near(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}));
}

TEST(Math3d, LookAtPutsTheEyeAtTheOriginFacingPlusZ) {
  struct Case { Vec3 eye, target, up; };
  // The third case needs an up vector along z because it looks almost straight along -y; a y up
  // would be nearly parallel to the view direction and leave the sideways axis undefined.
  const Case cases[] = {
      {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}},
      {{10, 8, 10}, {1, 0.7f, 1}, {0, 1, 0}},
      {{0, 40, 0}, {0, 0, 0.001f}, {0, 0, 1}},  // the radar looks straight down with z up
      {{-3, 2, 7}, {4, -1, -2}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    Mat4 v = LookAtLH(c.eye, c.target, c.up);
    EXPECT_TRUE(Near(TransformCoord(c.eye, v), {0, 0, 0}));
    float dist = Length(c.target - c.eye);
    // The view keeps lengths, so the target lies on +z at its true distance from the eye.
    EXPECT_TRUE(Near(TransformCoord(c.target, v), {0, 0, dist}, 1e-3f));
    // Up lands in the upper half, and the frame stays right-angled and unscaled.
    EXPECT_GT(TransformNormal(c.up, v).y, 0);
    // A determinant of 1 rules out both scaling and a mirrored frame.
    EXPECT_NEAR(Determinant(v), 1, 1e-4f);
  }
  // Looking down +z from the origin is no change at all.
  EXPECT_TRUE(Near(LookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}), Mat4{}));
  // x of the view is to the right: with the eye behind the origin, +x stays +x.
  EXPECT_TRUE(Near(TransformCoord({1, 0, 0}, LookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0})), {1, 0, 5}));
}

TEST(Math3d, ProjectionsMapTheFrustumOntoTheClipBox) {
  struct Case {
    const char* name;
    Mat4 m;
    Vec3 nearCorner, farCorner;  // view-space points that must land on (1, 1, 0) and (1, 1, 1)
    Vec3 nearOther;              // and one that lands on (-1, -1, 0)
  };
  // Half the view height at depth 1, since the field of view spans both sides of the axis.
  const float t = std::tan(0.5f);  // fovY = 1 radian
  // In perspective the far corner is the near corner times far / near. For the fov case at depth
  // 11 the half height is 11t and aspect 2 makes the half width 22t; off-centre, 10 / 2 = 5 takes
  // (3, 2) to (15, 10). The ortho corners keep their x and y at both depths.
  const Case cases[] = {
      {"fov", PerspectiveFovLH(1.0f, 2.0f, 1, 11), {2 * t, t, 1}, {22 * t, 11 * t, 11}, {-2 * t, -t, 1}},
      {"width/height", PerspectiveLH(4, 2, 1, 9), {2, 1, 1}, {18, 9, 9}, {-2, -1, 1}},
      {"off-centre", PerspectiveOffCenterLH(-1, 3, -2, 2, 2, 10), {3, 2, 2}, {15, 10, 10}, {-1, -2, 2}},
      {"ortho", OrthoLH(8, 4, 1, 5), {4, 2, 1}, {4, 2, 5}, {-4, -2, 1}},
      // The 2D screen projection: y runs down from the top edge.
      {"ortho off-centre", OrthoOffCenterLH(0, 1280, 0, 720, 0, 1), {1280, 720, 0}, {1280, 720, 1}, {0, 0, 0}},
      {"ortho off-centre y down", OrthoOffCenterLH(0, 1280, 720, 0, 0, 1), {1280, 0, 0}, {1280, 0, 1}, {0, 720, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Near(TransformCoord(c.nearCorner, c.m), {1, 1, 0})) << c.name;
    EXPECT_TRUE(Near(TransformCoord(c.farCorner, c.m), {1, 1, 1})) << c.name;
    EXPECT_TRUE(Near(TransformCoord(c.nearOther, c.m), {-1, -1, 0})) << c.name;
  }
  // The entries themselves for the camera's projection: fov pi/2, aspect 2, near 1, far 11.
  EXPECT_TRUE(Near(PerspectiveFovLH(kHalfPi, 2, 1, 11),
                   FromRows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0})));
  // Depth is (z - 1) / 99, so z = 1 maps to 0 and z = 100 to 1.
  EXPECT_TRUE(Near(OrthoLH(30, 30, 1, 100),
                   FromRows({2 / 30.f, 0, 0, 0, 0, 2 / 30.f, 0, 0, 0, 0, 1 / 99.f, 0, 0, 0, -1 / 99.f, 1})));
}

TEST(Math3d, QuaternionsAgreeWithMatrices) {
  struct Case { Vec3 axis; float angle; };
  // Half turns make the quaternion's w practically 0, so the conversion from a matrix cannot
  // divide by w and has to work from the largest diagonal entry. One half turn about each axis
  // reaches each of those choices, and the axis (-1, 1, 0) makes x and y tie.
  const Case cases[] = {
      {{1, 0, 0}, 0.7f}, {{0, 1, 0}, -2.0f}, {{0, 0, 1}, 3.0f}, {{1, 2, 3}, 1.3f},
      {{1, 0, 0}, kPi},  {{0, 1, 0}, kPi},   {{0, 0, 1}, kPi}, {{-1, 1, 0}, kPi},
      {{0, 1, 0}, 0},
  };
  for (const auto& c : cases) {
    Quat q = QuatRotationAxis(c.axis, c.angle);
    Mat4 m = RotationAxis(c.axis, c.angle);
    EXPECT_TRUE(Near(RotationQuat(q), m)) << c.angle;
    // Back from the matrix, through each branch of the conversion.
    EXPECT_TRUE(SameTurn(QuatFromMatrix(m), q)) << c.axis.x << c.axis.y << c.axis.z << " " << c.angle;
  }
  Quat a = QuatRotationAxis({1, 0, 0}, 0.5f), b = QuatRotationAxis({0, 1, 0}, 1.2f);
  // Quaternion products must use the same order as matrix products: a turns first, then b.
  EXPECT_TRUE(Near(RotationQuat(a * b), RotationQuat(a) * RotationQuat(b)));
  EXPECT_TRUE(SameTurn(a * Inverse(a), Quat{}));
  // Conjugate and inverse agree here because a has unit length.
  EXPECT_TRUE(SameTurn(Conjugate(a), Inverse(a)));
}

TEST(Math3d, SlerpTurnsAtConstantRateTheShortWay) {
  Quat id{}, q90 = QuatRotationAxis({0, 1, 0}, kHalfPi);
  struct Case { const char* name; Quat a, b; float t; Quat want; };
  // The angle grows evenly with t: a quarter of 90 degrees is 22.5, or pi / 8. In the last case
  // the ends are so close that the sine of the angle between them is nearly 0, where the plain
  // slerp formula divides by it.
  const Case cases[] = {
      {"start", id, q90, 0, id},
      {"end", id, q90, 1, q90},
      {"half", id, q90, 0.5f, QuatRotationAxis({0, 1, 0}, kPi / 4)},
      {"quarter", id, q90, 0.25f, QuatRotationAxis({0, 1, 0}, kPi / 8)},
      // -q90 is the same turn; the blend must not go the long way round through 270 deg.
      {"negated end", id, Quat{-q90.x, -q90.y, -q90.z, -q90.w}, 0.5f, QuatRotationAxis({0, 1, 0}, kPi / 4)},
      {"almost equal", q90, QuatRotationAxis({0, 1, 0}, kHalfPi + 1e-5f), 0.5f, q90},
  };
  for (const auto& c : cases) {
    Quat r = Slerp(c.a, c.b, c.t);
    // Compared as turns, so a result of opposite sign passes; the next check makes sure it still
    // has unit length.
    EXPECT_TRUE(SameTurn(r, c.want)) << c.name;
    EXPECT_NEAR(Dot(r, r), 1, 1e-4f) << c.name;
  }
}

TEST(Math3d, PlanesThroughPointsAndLines) {
  // (b - a) x (c - a) is (0, 0, 1) x (1, 0, 0) = (0, 1, 0), and d = -2 puts y = 2 on the plane.
  Plane p = PlaneFromPoints({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
  EXPECT_NEAR(p.a, 0, kEps);
  EXPECT_NEAR(p.b, 1, kEps);
  EXPECT_NEAR(p.c, 0, kEps);
  EXPECT_NEAR(p.d, -2, kEps);
  // With coordinates d counts, 7 - 2 = 5; with a normal it does not, leaving 7.
  EXPECT_NEAR(PlaneDotCoord(p, {5, 7, -3}), 5, kEps);
  EXPECT_NEAR(PlaneDotNormal(p, {5, 7, -3}), 7, kEps);
  Plane tilted = PlaneFromPoints({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  float s = 1 / std::sqrt(3.0f);
  EXPECT_NEAR(tilted.a, s, kEps) << "normal follows (b - a) x (c - a)";
  EXPECT_NEAR(tilted.c, s, kEps);
  EXPECT_NEAR(tilted.d, -s, kEps);
  Plane flipped = PlaneFromPoints({1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  EXPECT_NEAR(flipped.a, -s, kEps) << "the other winding faces the other way";
  // All four numbers are divided by the normal's length 2, d included, so the plane itself stays
  // where it was.
  Plane n = Normalize(Plane{0, 0, 2, 4});
  EXPECT_NEAR(n.c, 1, kEps);
  EXPECT_NEAR(n.d, 2, kEps);

  Vec3 hit;
  ASSERT_TRUE(PlaneIntersectLine(p, {1, 5, 1}, {1, -5, 1}, hit));
  EXPECT_TRUE(Near(hit, {1, 2, 1}));
  // The second point lies only halfway to the plane, yet the hit at y = 2 must be found.
  ASSERT_TRUE(PlaneIntersectLine(p, {0, 0, 0}, {0, 1, 0}, hit)) << "a line, not a segment";
  EXPECT_TRUE(Near(hit, {0, 2, 0}));
  // This line runs parallel to the plane; the next has two equal points and so no direction.
  EXPECT_FALSE(PlaneIntersectLine(p, {0, 0, 0}, {1, 0, 1}, hit));
  EXPECT_FALSE(PlaneIntersectLine(p, {0, 0, 0}, {0, 0, 0}, hit));
}

TEST(Math3d, RayAgainstTriangle) {
  const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
  struct Case { const char* name; Vec3 origin, dir; bool hit; float u, v, dist; };
  // u weighs b and v weighs c, so a hit at (0.25, 0.5) has u = 0.25 and v = 0.5. The distance
  // counts lengths of dir, not world units: travelling 2 with a dir of length 2 gives 1.
  const Case cases[] = {
      {"inside", {0.25f, 0.5f, -2}, {0, 0, 1}, true, 0.25f, 0.5f, 2},
      {"distance in dir lengths", {0.25f, 0.5f, -2}, {0, 0, 2}, true, 0.25f, 0.5f, 1},
      {"from behind (both faces)", {0.5f, 0.25f, 3}, {0, 0, -1}, true, 0.5f, 0.25f, 3},
      {"on an edge", {0.5f, 0.5f, -1}, {0, 0, 1}, true, 0.5f, 0.5f, 1},
      {"at a corner", {0, 0, -1}, {0, 0, 1}, true, 0, 0, 1},
      {"outside the hypotenuse", {0.6f, 0.6f, -1}, {0, 0, 1}, false, 0, 0, 0},
      {"outside u < 0", {-0.1f, 0.5f, -1}, {0, 0, 1}, false, 0, 0, 0},
      {"behind the origin", {0.25f, 0.25f, 1}, {0, 0, 1}, false, 0, 0, 0},
      {"parallel", {0.25f, 0.25f, -1}, {1, 0, 0}, false, 0, 0, 0},
      {"slanted", {0, 0, -1}, {0.25f, 0.25f, 1}, true, 0.25f, 0.25f, 1},
  };
  for (const auto& k : cases) {
    // No expected value is negative, so an output left unwritten on a hit is noticed.
    float u = -1, v = -1, d = -1;
    ASSERT_EQ(IntersectTriangle(a, b, c, k.origin, k.dir, &u, &v, &d), k.hit) << k.name;
    if (!k.hit) continue;
    EXPECT_NEAR(u, k.u, kEps) << k.name;
    EXPECT_NEAR(v, k.v, kEps) << k.name;
    EXPECT_NEAR(d, k.dist, kEps) << k.name;
  }
  // Using b twice leaves a triangle without area; null outputs must be accepted too.
  EXPECT_FALSE(IntersectTriangle(a, b, b, {0.5f, 0, -1}, {0, 0, 1}, nullptr, nullptr, nullptr))
      << "degenerate triangle";
}

TEST(Math3d, RayAgainstSphereAndBox) {
  struct Case { const char* name; Vec3 origin, dir; bool hit; float dist; };
  // Distances are again multiples of dir: the front at z = 4 is 2 steps of (0, 0, 2) away. A start
  // inside the sphere counts as a hit at 0.
  const Case sphere[] = {  // centre (0, 0, 5), radius 1
      {"straight on", {0, 0, 0}, {0, 0, 1}, true, 4},
      {"scaled dir", {0, 0, 0}, {0, 0, 2}, true, 2},
      {"grazing", {1, 0, 0}, {0, 0, 1}, true, 5},
      {"passing by", {1.5f, 0, 0}, {0, 0, 1}, false, 0},
      {"inside", {0, 0.5f, 5}, {1, 0, 0}, true, 0},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, false, 0},
      {"zero dir outside", {0, 0, 0}, {0, 0, 0}, false, 0},
  };
  for (const auto& k : sphere) {
    float d = -1;
    ASSERT_EQ(IntersectSphere({0, 0, 5}, 1, k.origin, k.dir, &d), k.hit) << k.name;
    if (k.hit) {
      EXPECT_NEAR(d, k.dist, kEps) << k.name;
    }
  }
  // In the corner case x leaves the box after 1 step, but z enters only after 4 / 1.5, about 2.67,
  // so the ranges never overlap. The parallel case has no movement in x and starts outside the box
  // in x, so no distance can help.
  const Case box[] = {  // (-1, -1, 4) .. (1, 1, 6)
      {"straight on", {0, 0, 0}, {0, 0, 1}, true, 4},
      {"diagonal", {-3, 0, 5}, {1, 0, 0}, true, 2},
      {"inside", {0, 0, 5}, {0, 1, 0}, true, 0},
      {"beside, parallel", {2, 0, 0}, {0, 0, 1}, false, 0},
      {"misses a corner", {0, 0, 0}, {1, 0, 1.5f}, false, 0},
      {"behind", {0, 0, 10}, {0, 0, 1}, false, 0},
  };
  for (const auto& k : box) {
    float d = -1;
    ASSERT_EQ(IntersectBox({-1, -1, 4}, {1, 1, 6}, k.origin, k.dir, &d), k.hit) << k.name;
    if (k.hit) {
      EXPECT_NEAR(d, k.dist, kEps) << k.name;
    }
  }
}

TEST(Math3d, BoundsOfStridedPoints) {
  // Vertices with a normal after the position, as the meshes store them.
  struct V { float x, y, z, nx, ny, nz; };
  // The nines in the normals would show up in the bounds if the stride were ignored or the normals
  // were read as positions.
  const V pts[] = {{1, 0, 0, 9, 9, 9}, {-1, 0, 0, 9, 9, 9}, {0, 2, 0, 9, 9, 9}, {0, -2, 4, 9, 9, 9}};
  Vec3 lo, hi, centre;
  float radius = 0;
  ASSERT_TRUE(ComputeBoundingBox(pts, 4, sizeof(V), lo, hi));
  EXPECT_TRUE(Near(lo, {-1, -2, 0}));
  EXPECT_TRUE(Near(hi, {1, 2, 4}));
  ASSERT_TRUE(ComputeBoundingSphere(pts, 4, sizeof(V), centre, radius));
  // The centre is the mean of the points, z = 4 / 4 = 1, and not the middle of the box, which
  // would be z = 2. The farthest point (0, -2, 4) is then 2 away in y and 3 in z.
  EXPECT_TRUE(Near(centre, {0, 0, 1}));
  EXPECT_NEAR(radius, std::sqrt(4.0f + 9.0f), kEps);
  EXPECT_FALSE(ComputeBoundingBox(pts, 0, sizeof(V), lo, hi));
  EXPECT_FALSE(ComputeBoundingSphere(nullptr, 3, sizeof(V), centre, radius));
}

TEST(Math3d, ProjectAndUnprojectOnAViewport) {
  Mat4 view = LookAtLH({2, 3, -8}, {0, 1, 0}, {0, 1, 0});
  Mat4 proj = PerspectiveFovLH(0.785398f, 4.f / 3, 0.5f, 50);
  Mat4 world = Translation(0.5f, 0, 0);
  Viewport full{0, 0, 640, 480, 0, 1};
  Viewport inset{100, 50, 200, 100, 0.25f, 0.75f};

  // The look-at point is the centre of the viewport; y grows downwards.
  Vec3 centre = Project({0, 1, 0}, full, proj, view, Mat4{});
  // Passing centre.z as its own expected value leaves only x and y to compare; the depth is merely
  // required to lie strictly between 0 and 1.
  EXPECT_TRUE(Near(centre, {320, 240, centre.z}, 1e-3f));
  EXPECT_GT(centre.z, 0);
  EXPECT_LT(centre.z, 1);
  Vec3 above = Project({0, 2, 0}, full, proj, view, Mat4{});
  EXPECT_LT(above.y, 240) << "a higher point is nearer the top";
  // Clip corners land on the viewport's corners and depth range.
  Mat4 ortho = OrthoLH(2, 2, 0, 1);
  // This ortho matrix changes nothing, so the points are already clip coordinates. Clip (-1, 1) is
  // the viewport's top left (100, 50), and (1, -1) in the next line is 100 + 200, 50 + 100. Depth
  // 0 to 1 becomes 0.25 to 0.75.
  EXPECT_TRUE(Near(Project({-1, 1, 0}, inset, ortho, Mat4{}, Mat4{}), {100, 50, 0.25f}));
  EXPECT_TRUE(Near(Project({1, -1, 1}, inset, ortho, Mat4{}, Mat4{}), {300, 150, 0.75f}));

  const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 10}, {3, -1, -2}};
  for (const Viewport& vp : {full, inset})
    for (Vec3 p : points) {
      // Projects and goes back with the same matrices; the shifted world matrix and the inset
      // viewport show a step that is left out or not undone.
      Vec3 s = Project(p, vp, proj, view, world), back;
      ASSERT_TRUE(Unproject(s, vp, proj, view, world, back));
      EXPECT_TRUE(Near(back, p, 2e-3f)) << vp.x << " " << p.x << " " << p.y << " " << p.z;
    }
  Vec3 out{7, 7, 7};
  // The projection flattens y, so the combined matrix has no inverse and the call must report
  // failure.
  EXPECT_FALSE(Unproject({1, 1, 0.5f}, full, Scaling(1, 0, 1), view, world, out));
}
