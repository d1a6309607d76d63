#include "gfx2d/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

SplinePath BuildPath(const std::vector<SplinePoint>& pts) {
  SplinePath path;
  path.Build(int32_t(pts.size()), pts.data(), 10);
  return path;
}

// Reference values from an independent natural cubic spline: scipy's
// CubicSpline(s, points, bc_type='natural') with s the running chord length, evaluated
// at t x total length. Computed once with scipy 1.10 and pasted here so the test needs
// no Python.
TEST(SplinePath, MatchesNaturalCubicSplineOverChordLength) {
  struct Sample {
    float t, x, y;
  };
  struct Case {
    const char* name;
    std::vector<SplinePoint> points;
    float total;
    std::vector<Sample> samples;
  };
  const std::vector<Case> cases = {
      {"corner",
       {{0, 0}, {100, 0}, {100, 100}},
       200.0f,
       {{0.1f, 24.800000f, -4.800000f},
        {0.25f, 59.375000f, -9.375000f},
        {0.5f, 100.000000f, 0.000000f},
        {0.77f, 109.066600f, 44.933400f},
        {0.95f, 102.475000f, 87.525000f}}},
      {"uneven spacing",
       {{0, 0}, {30, 40}, {30, 100}, {-50, 40}, {-50, -10}},
       260.0f,
       {{0.1f, 17.322576f, 18.481966f},
        {0.25f, 34.964126f, 56.861547f},
        {0.5f, 16.363408f, 103.166278f},
        {0.77f, -45.273188f, 50.430008f},
        {0.95f, -52.291070f, 2.671151f}}},
  };
  for (const Case& c : cases) {
    const SplinePath path = BuildPath(c.points);
    EXPECT_FLOAT_EQ(path.totalLength, c.total) << c.name;
    ASSERT_EQ(path.cumulative.size(), c.points.size() - 1) << c.name;
    EXPECT_EQ(path.cumulative.back(), 1.0f) << c.name;
    for (const Sample& s : c.samples) {
      const SplinePoint p = path.Evaluate(s.t, nullptr, nullptr);
      EXPECT_NEAR(p.x, s.x, 1e-3) << c.name << " t=" << s.t;
      EXPECT_NEAR(p.y, s.y, 1e-3) << c.name << " t=" << s.t;
    }
  }
}

TEST(SplinePath, TwoPointsAreAStraightLineAtConstantSpeed) {
  const SplinePath path = BuildPath({{-40, 10}, {60, -90}});
  for (float t : {0.1f, 0.3f, 0.5f, 0.9f}) {
    int32_t seg = -1;
    float f = -1;
    const SplinePoint p = path.Evaluate(t, &seg, &f);
    EXPECT_NEAR(p.x, -40 + 100 * t, 1e-3) << t;
    EXPECT_NEAR(p.y, 10 - 100 * t, 1e-3) << t;
    EXPECT_EQ(seg, 0);
    EXPECT_NEAR(f, t, 1e-6);
  }
}

// The caller reads the segment and fraction at every t to place per-point values, so
// they are defined at both ends too, whatever they held before.
TEST(SplinePath, SegmentAndFractionAtEveryT) {
  const SplinePath path = BuildPath({{0, 0}, {100, 0}, {100, 300}});  // chords 100 and 300
  struct Case {
    float t;
    int32_t segment;
    float fraction;
    float x, y;
  };
  const std::vector<Case> cases = {
      {-0.5f, 0, 0.0f, 0, 0},        {0.0f, 0, 0.0f, 0, 0},
      {0.125f, 0, 0.5f, NAN, NAN},   {0.25f, 0, 1.0f, 100, 0},
      {0.625f, 1, 0.5f, NAN, NAN},   {1.0f, 1, 1.0f, 100, 300},
      {7.0f, 1, 1.0f, 100, 300},     {NAN, 0, 0.0f, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t seg = 99;
    float f = 99.0f;
    const SplinePoint p = path.Evaluate(c.t, &seg, &f);
    EXPECT_EQ(seg, c.segment) << c.t;
    EXPECT_NEAR(f, c.fraction, 1e-6) << c.t;
    if (!std::isnan(c.x)) {
      EXPECT_NEAR(p.x, c.x, 1e-3) << c.t;
      EXPECT_NEAR(p.y, c.y, 1e-3) << c.t;
    }
  }
}

bool Finite(const SplinePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Neighbouring points that coincide share one knot: the path is the one through the
// distinct points, and nothing divides by zero.
TEST(SplinePath, CoincidentPointsShareAKnot) {
  const SplinePath withRepeats = BuildPath({{0, 0}, {0, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 100}});
  const SplinePath distinct = BuildPath({{0, 0}, {100, 0}, {100, 100}});
  for (const SplinePoint& m : withRepeats.tangents) EXPECT_TRUE(Finite(m));
  for (float t : {0.01f, 0.2f, 0.5f, 0.51f, 0.8f, 0.99f}) {
    int32_t seg = -1;
    float f = -1;
    const SplinePoint a = withRepeats.Evaluate(t, &seg, &f);
    const SplinePoint b = distinct.Evaluate(t, nullptr, nullptr);
    ASSERT_TRUE(Finite(a)) << t;
    EXPECT_NEAR(a.x, b.x, 1e-3) << t;
    EXPECT_NEAR(a.y, b.y, 1e-3) << t;
    // The segment found is one that has length, so per-point values move with the path.
    EXPECT_GT(withRepeats.segmentLengths[seg], 0.0f) << t;
    EXPECT_TRUE(f >= 0.0f && f <= 1.0f) << t;
  }
}

// When every point is the same the path stands still and the segments share the time
// evenly, so values kept per point still change.
TEST(SplinePath, AllPointsCoincide) {
  const SplinePath path = BuildPath({{5, 7}, {5, 7}, {5, 7}});
  EXPECT_EQ(path.totalLength, 0.0f);
  struct Case {
    float t;
    int32_t segment;
    float fraction;
  };
  for (const Case& c : std::vector<Case>{{0.25f, 0, 0.5f}, {0.75f, 1, 0.5f}, {0.5f, 0, 1.0f}}) {
    int32_t seg = -1;
    float f = -1;
    const SplinePoint p = path.Evaluate(c.t, &seg, &f);
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 7.0f);
    EXPECT_EQ(seg, c.segment) << c.t;
    EXPECT_NEAR(f, c.fraction, 1e-6) << c.t;
  }
}

TEST(SplinePath, FewerThanTwoPoints) {
  const SplinePath one = BuildPath({{3, 4}});
  int32_t seg = -1;
  float f = -1;
  const SplinePoint p = one.Evaluate(0.5f, &seg, &f);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 4.0f);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(f, 0.0f);
  const SplinePath none = BuildPath({});
  const SplinePoint q = none.Evaluate(0.5f, nullptr, nullptr);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
}

}  // namespace
